# The install tree (cmake --install BUILD --prefix DIR): the product in bin/;
# the media-library stand-in (component platform) and the simulator with the
# device-manager peer (component sim) for running it on a simulated board.
# Installed programs find lib/ through $ORIGIN/../lib only, never through the
# build tree; on the board the real librockit.so comes from the system's
# library path.
install(TARGETS tavrin-media RUNTIME DESTINATION bin COMPONENT product)
install(TARGETS rockit LIBRARY DESTINATION lib COMPONENT platform)
install(TARGETS tavrin-sim tavrinctl RUNTIME DESTINATION bin COMPONENT sim)
install(TARGETS tavrin_sim LIBRARY DESTINATION lib COMPONENT sim)

// Nothing of its own: this file's target builds the precompiled GoogleTest
// header that every test program reuses.

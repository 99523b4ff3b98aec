// The translation unit the tests' precompiled GoogleTest header is made with.

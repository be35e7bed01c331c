orvanta_add_fuzzer(unicode_text_fuzzer)
target_link_libraries(unicode_text_fuzzer PRIVATE orvanta_fribidi)
# The typesetting is checked with the fonts set-up fetches for the tests.
target_compile_definitions(unicode_text_fuzzer PRIVATE ORVANTA_TEST_FONTS_DIR="${ORVANTA_TEST_FONTS_DIR}")
# FriBidi's own branches guide the fuzzer too.
target_compile_options(orvanta_fribidi PRIVATE -fsanitize=fuzzer-no-link)

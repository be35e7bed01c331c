orvanta_add_fuzzer(unicode_text_fuzzer)
target_link_libraries(unicode_text_fuzzer PRIVATE orvanta_fribidi)
# FriBidi's own branches guide the fuzzer too.
target_compile_options(orvanta_fribidi PRIVATE -fsanitize=fuzzer-no-link)

# Font files that pass the font check, through Dear ImGui's TrueType reader.
orvanta_add_fuzzer(font_fuzzer)
target_link_libraries(font_fuzzer PRIVATE imgui_headers)
# The reader converts transformed composite coordinates to 16 bits unchecked;
# out of range they wrap on x86, which is not the memory fault sought here.
target_compile_options(font_fuzzer PRIVATE -fno-sanitize=float-cast-overflow)

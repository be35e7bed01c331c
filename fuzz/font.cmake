# Font files that pass the font check, through Dear ImGui's TrueType reader.
orvanta_add_fuzzer(font_fuzzer)
target_link_libraries(font_fuzzer PRIVATE imgui_headers)

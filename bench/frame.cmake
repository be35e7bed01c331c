# One frame of the plug-in against a headless Dear ImGui (no GPU): the same
# context the overlay tests use.
orvanta_add_benchmark(frame_bench ${CMAKE_CURRENT_SOURCE_DIR}/frame_bench.cpp
  ${PROJECT_SOURCE_DIR}/tests/overlay/headless_imgui.cpp)
target_include_directories(frame_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/overlay)
target_compile_definitions(frame_bench PRIVATE
  ORVANTA_BENCH_FONT="/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")

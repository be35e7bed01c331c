# FriBidi, the library behind the Unicode text mode, is the yardstick of the
# basic mode's shaping benchmark.
orvanta_add_benchmark(shaping_bench ${CMAKE_CURRENT_SOURCE_DIR}/shaping_bench.cpp)
target_link_libraries(shaping_bench PRIVATE orvanta_fribidi)

orvanta_add_benchmark(unicode_bench ${CMAKE_CURRENT_SOURCE_DIR}/unicode_bench.cpp)

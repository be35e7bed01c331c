orvanta_add_benchmark(reload_bench ${CMAKE_CURRENT_SOURCE_DIR}/reload_bench.cpp)

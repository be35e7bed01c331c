orvanta_add_benchmark(subtitle_bench ${CMAKE_CURRENT_SOURCE_DIR}/subtitle_bench.cpp)
# The comparison parser, used by the benchmark only.
find_package(nlohmann_json 3 REQUIRED)
target_link_libraries(subtitle_bench PRIVATE nlohmann_json::nlohmann_json)

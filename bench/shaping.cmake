# FriBidi is the yardstick of the shaping benchmark only; the plug-in does not use it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
orvanta_add_benchmark(shaping_bench ${CMAKE_CURRENT_SOURCE_DIR}/shaping_bench.cpp)
target_link_libraries(shaping_bench PRIVATE PkgConfig::FRIBIDI)

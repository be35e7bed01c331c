# Typesetting with HarfBuzz in Noto Naskh Arabic, a font set-up fetches for
# the tests.
orvanta_add_benchmark(typesetting_bench ${CMAKE_CURRENT_SOURCE_DIR}/typesetting_bench.cpp)
target_compile_definitions(typesetting_bench PRIVATE
  ORVANTA_BENCH_FONT="${ORVANTA_TEST_FONTS_DIR}/NotoNaskhArabic-Regular.ttf")

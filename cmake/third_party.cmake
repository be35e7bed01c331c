# Third-party code, built from the sources scripts/setup.sh fetched into
# ORVANTA_DEPS_DIR. Nothing here is committed.
set(IMGUI_DIR "${ORVANTA_DEPS_DIR}/imgui")
set(MINHOOK_DIR "${ORVANTA_DEPS_DIR}/minhook")

# Dear ImGui's value types (ImVec2, ImVec4) are used by portable code too.
add_library(imgui_headers INTERFACE)
target_include_directories(imgui_headers SYSTEM INTERFACE ${IMGUI_DIR} ${IMGUI_DIR}/backends ${IMGUI_DIR}/misc/cpp)

# GoogleTest from Debian's googletest sources, built with our flags.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# FriBidi and HarfBuzz for the Unicode text mode, on every preset.
include(${CMAKE_CURRENT_LIST_DIR}/fribidi.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harfbuzz.cmake)

# Dear ImGui's core (windows, widgets, fonts, draw lists) builds everywhere: the
# portable overlay code, the subtitle checker's font measurement and the
# benchmarks use it natively.
add_library(imgui_core STATIC
  ${IMGUI_DIR}/imgui.cpp ${IMGUI_DIR}/imgui_draw.cpp ${IMGUI_DIR}/imgui_tables.cpp
  ${IMGUI_DIR}/imgui_widgets.cpp ${IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp)
target_link_libraries(imgui_core PUBLIC imgui_headers)

if(WIN32)
  add_library(imgui STATIC
    ${IMGUI_DIR}/backends/imgui_impl_win32.cpp ${IMGUI_DIR}/backends/imgui_impl_dx9.cpp
    ${IMGUI_DIR}/backends/imgui_impl_dx10.cpp)
  target_link_libraries(imgui PUBLIC imgui_core d3d9 d3d10 dxgi d3dcompiler dwmapi gdi32 imm32 uuid)

  add_library(minhook STATIC
    ${MINHOOK_DIR}/src/buffer.c ${MINHOOK_DIR}/src/hook.c ${MINHOOK_DIR}/src/trampoline.c
    ${MINHOOK_DIR}/src/hde/hde32.c)
  target_include_directories(minhook SYSTEM PUBLIC ${MINHOOK_DIR}/include)

  # Xbyak is header-only; give the cross build a private include folder holding
  # just it, so the host's /usr/include never enters the cross build.
  set(XBYAK_INCLUDE "${CMAKE_BINARY_DIR}/xbyak_include")
  file(COPY /usr/include/xbyak DESTINATION ${XBYAK_INCLUDE})
  add_library(xbyak INTERFACE)
  target_include_directories(xbyak SYSTEM INTERFACE ${XBYAK_INCLUDE})
endif()

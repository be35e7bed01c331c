# The release archive a player unpacks: Orvanta-<version>.zip (CPack, ZIP),
# made by the windows preset with `cpack` in the build folder or the target
# `package`. It holds, at its root:
#   Orvanta.asi                 the plug-in
#   orvanta-check.exe           the subtitle-file checker (when it is built)
#   README-players.txt          the README's section "For players"
#   README-translators.txt      the README's section "For subtitle translators"
#   sample/subtitles.json       a sample subtitle file, in a folder of its own
#                               so that unpacking over an installed copy never
#                               replaces a translator's subtitles.json
# The two guides are cut from README.md when the archive is made, so they
# never drift from it. Native builds make no archive.
#
# This file is also run at package time (ORVANTA_GUIDE_README set) to write
# the guides; that part needs nothing of the configured project.

# Markdown of one "## " section of the README as plain text for Notepad:
# fences, bold marks and backticks dropped, CR LF line ends.
function(orvanta_write_guide readme heading title output)
  file(READ "${readme}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(FIND "${text}" "\n## ${heading}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README.md has no section \"## ${heading}\"")
  endif()
  string(LENGTH "\n## ${heading}\n" headingLength)
  math(EXPR start "${start} + ${headingLength}")
  string(SUBSTRING "${text}" ${start} -1 section)
  string(FIND "${section}" "\n## " end)
  if(NOT end EQUAL -1)
    string(SUBSTRING "${section}" 0 ${end} section)
  endif()
  string(REGEX REPLACE "(^|\n)```[A-Za-z]*\n" "\\1" section "${section}")
  string(REPLACE "**" "" section "${section}")
  string(REPLACE "`" "" section "${section}")
  string(STRIP "${section}" section)
  string(LENGTH "${title}" titleLength)
  string(REPEAT "=" ${titleLength} underline)
  set(guide "${title}\n${underline}\n\n${section}\n")
  string(REPLACE "\n" "\r\n" guide "${guide}")
  file(WRITE "${output}" "${guide}")
endfunction()

if(DEFINED ORVANTA_GUIDE_README)
  set(_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  orvanta_write_guide("${ORVANTA_GUIDE_README}" "For players"
    "Orvanta ${ORVANTA_GUIDE_VERSION}: for players" "${_dir}/README-players.txt")
  orvanta_write_guide("${ORVANTA_GUIDE_README}" "For subtitle translators"
    "Orvanta ${ORVANTA_GUIDE_VERSION}: for subtitle translators" "${_dir}/README-translators.txt")
  return()
endif()

if(NOT WIN32)
  return()
endif()

# The archive's programs lose their debugging information (most of their size).
function(orvanta_install_program target)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION .)
  if(CMAKE_STRIP)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:${target}>\" COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endfunction()

orvanta_install_program(Orvanta)
install(FILES ${PROJECT_SOURCE_DIR}/demo/sample/subtitles.json DESTINATION sample)
# The licences of the code linked into the programs (FriBidi's and HarfBuzz's
# come with their builds).
install(FILES ${IMGUI_DIR}/LICENSE.txt DESTINATION licenses RENAME DearImGui-LICENSE.txt)
install(FILES ${MINHOOK_DIR}/LICENSE.txt DESTINATION licenses RENAME MinHook-LICENSE.txt)
install(CODE "
  set(ORVANTA_GUIDE_README \"${PROJECT_SOURCE_DIR}/README.md\")
  set(ORVANTA_GUIDE_VERSION \"${PROJECT_VERSION}\")
  include(\"${CMAKE_CURRENT_LIST_FILE}\")
  unset(ORVANTA_GUIDE_README)")

# The checker is built by another folder of the project; it joins the archive
# whenever its target exists once the whole project is configured.
function(orvanta_package_checker)
  if(TARGET orvanta_check)
    orvanta_install_program(orvanta_check)
    # stb_image, compiled into the checker, reads --background screenshots.
    install(FILES /usr/share/doc/libstb-dev/copyright DESTINATION licenses RENAME stb-copyright.txt)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvanta_package_checker)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Orvanta)
set(CPACK_PACKAGE_VENDOR Orvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Orvanta-${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Subtitles for the game's voice lines")
# Unpacked straight into the loader's plug-in folder.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)

# The archive made, unpacked, checked and run in the stand-in game.
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${PROJECT_BINARY_DIR}/tests/package)

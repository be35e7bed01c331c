# orvanta_game_image(<target>): gives a Windows program the game's image layout
# (see game_image.h): linked at 0x400000 without dynamic base, a data page
# first in its code section, and a zero-initialised area that covers the
# game's code sites.
function(orvanta_game_image target)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/game_image.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_link_options(${target} PRIVATE -Wl,--image-base,0x400000 -Wl,--disable-dynamicbase)
endfunction()

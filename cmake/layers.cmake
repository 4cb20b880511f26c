# The layers, lowest first (docs/architecture.md), shared by the desktop build (CMakeLists.txt) and
# the browser build (web/CMakeLists.txt). Each is a static library of its folder's sources. A layer
# sees only its own headers and those of the layers below it: each layer's headers are mirrored (as
# links) into a folder of the build tree that only the layer and the layers above it put on their
# include path. A layer that includes a header of a layer above it does not build. Files added to a
# layer's folder join its library at the next build.
#
# Before including this file, the including project defines cct_common (what every part of the game
# is built with) and sets CCT_SDL to the target that brings SDL2, SDL2_image and SDL2_mixer. It sets
# CCT_LAYERS (every layer) and CCT_BELOW_BRIDGE (the platform layers).
set(CCT_SRC_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
cmake_path(NORMAL_PATH CCT_SRC_DIR)
set(CCT_LAYERS)
function(cct_layer name)
  cmake_parse_arguments(L "RECURSE" "" "DIRS;EXCLUDE;USES" ${ARGN})
  set(files)
  foreach(dir ${L_DIRS})
    if(L_RECURSE)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CCT_SRC_DIR}/${dir}/*.cpp ${CCT_SRC_DIR}/${dir}/*.h)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${CCT_SRC_DIR}/${dir}/*.cpp ${CCT_SRC_DIR}/${dir}/*.h)
    endif()
    list(APPEND files ${found})
  endforeach()
  foreach(ex ${L_EXCLUDE})
    list(FILTER files EXCLUDE REGEX "${ex}")
  endforeach()
  set(inc ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${inc})
  set(sources)
  foreach(f ${files})
    if(f MATCHES "\\.h$")
      file(RELATIVE_PATH rel ${CCT_SRC_DIR} ${f})
      get_filename_component(d ${inc}/${rel} DIRECTORY)
      file(MAKE_DIRECTORY ${d})
      file(CREATE_LINK ${f} ${inc}/${rel} SYMBOLIC)
    endif()
    list(APPEND sources ${f})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${inc})
  target_link_libraries(${name} PRIVATE cct_common ${L_USES})
  set(CCT_LAYERS ${CCT_LAYERS} ${name} PARENT_SCOPE)
endfunction()

cct_layer(cct_platform DIRS platform)
cct_layer(cct_platform_sdl DIRS platform/sdl USES cct_platform ${CCT_SDL})
cct_layer(cct_platform_synth DIRS platform/synth USES cct_platform)
set(CCT_BELOW_BRIDGE cct_platform cct_platform_sdl cct_platform_synth)
cct_layer(cct_services_bridge RECURSE DIRS services_bridge USES ${CCT_BELOW_BRIDGE})
cct_layer(cct_frame RECURSE DIRS frame USES ${CCT_BELOW_BRIDGE} cct_services_bridge)
cct_layer(cct_car RECURSE DIRS car USES ${CCT_BELOW_BRIDGE} cct_services_bridge cct_frame)
cct_layer(cct_levels RECURSE DIRS levels USES ${CCT_BELOW_BRIDGE} cct_services_bridge cct_frame cct_car)
cct_layer(cct_app RECURSE DIRS app EXCLUDE "/src/app/main\\.cpp$"
          USES ${CCT_BELOW_BRIDGE} cct_services_bridge cct_frame cct_car cct_levels ${CCT_SDL})

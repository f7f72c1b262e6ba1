# Fails when a source file includes a header of a layer above its own. The
# layers, lowest first: base < imaging < core < cli, app (cli and app stand
# side by side and never include each other). Inside app/, every file lives
# in the folder of its window or role, and none includes a header from app/'s
# root, which holds only the program's start.
#   cmake -DSOURCE_DIR=<checkout> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<checkout> -P check_layers.cmake")
endif()

set(allowed_base base)
set(allowed_imaging base imaging)
set(allowed_core base imaging core)
set(allowed_cli base imaging core cli)
set(allowed_app base imaging core app)

set(faults "")
set(checked 0)
foreach(layer base imaging core cli app)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]*)\".*$" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        continue()  # a header beside the file, such as a generated one
      endif()
      string(REGEX REPLACE "/.*$" "" target_layer "${header}")
      if(NOT target_layer MATCHES "^(base|imaging|core|cli|app)$")
        continue()  # not one of the layers (a test helper or a system path)
      endif()
      if(NOT target_layer IN_LIST allowed_${layer})
        string(APPEND faults "  ${file}: includes ${header} (${target_layer} is above ${layer})\n")
      elseif(layer STREQUAL "app" AND file MATCHES "^app/[^/]+/" AND header MATCHES "^app/[^/]+$")
        string(APPEND faults "  ${file}: includes ${header} from app/'s root\n")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB loose RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
list(REMOVE_ITEM loose app/main.cpp)
foreach(file IN LISTS loose)
  string(APPEND faults "  ${file}: lies loose in app/ (only main.cpp does)\n")
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that cross the layers upward:\n${faults}")
endif()
message(STATUS "${checked} files checked: every include points down the layers")

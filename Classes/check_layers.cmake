# Fails when a source of Classes/ includes a header of a layer above its own,
# e.g. a shared component that names a game's scene: shared code hands over
# through scene factories that the application sets, never through a game's
# header. Also fails on a folder with sources that belongs to no layer.
#
#   cmake -DCLASSES_DIR=<Classes> [-DSTAMP=<file>] -P check_layers.cmake
#
# The build runs it whenever a source changes (Classes/CMakeLists.txt).

cmake_minimum_required(VERSION 3.25)

# Folders by layer, lowest first. A source may include headers of its own
# layer or of a lower one.
set(layer_0 bridge)
set(layer_1 studio components)
set(layer_2 emberway/play emberway/screens nomvale tovin kelvey quibbly vorra orvik)
set(layer_3 app)
set(layer_count 4)
set(layer_names "the bridge" "studio services and shared components" "the games" "the application")

if(NOT CLASSES_DIR)
  message(FATAL_ERROR "check_layers: CLASSES_DIR is not set")
endif()

# Rank of every header by its file name (the include path is flat).
math(EXPR last_layer "${layer_count} - 1")
set(known_dirs)
foreach(rank RANGE ${last_layer})
  foreach(dir IN LISTS layer_${rank})
    list(APPEND known_dirs ${dir})
    file(GLOB headers ${CLASSES_DIR}/${dir}/*.h)
    foreach(header IN LISTS headers)
      get_filename_component(name ${header} NAME)
      set(rank_of_${name} ${rank})
      set(dir_of_${name} ${dir})
    endforeach()
  endforeach()
endforeach()

set(problems)

file(GLOB_RECURSE all_sources RELATIVE ${CLASSES_DIR} ${CLASSES_DIR}/*.cpp ${CLASSES_DIR}/*.h)
foreach(source IN LISTS all_sources)
  get_filename_component(dir ${source} DIRECTORY)
  if(NOT dir IN_LIST known_dirs)
    list(APPEND problems "${source}: the folder \"${dir}\" belongs to no layer")
  endif()
endforeach()

foreach(rank RANGE ${last_layer})
  foreach(dir IN LISTS layer_${rank})
    file(GLOB sources ${CLASSES_DIR}/${dir}/*.cpp ${CLASSES_DIR}/${dir}/*.h)
    foreach(source IN LISTS sources)
      file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
        get_filename_component(name "${included}" NAME)
        if(DEFINED rank_of_${name} AND rank_of_${name} GREATER rank)
          list(GET layer_names ${rank_of_${name}} above)
          file(RELATIVE_PATH shown ${CLASSES_DIR} ${source})
          list(APPEND problems
               "${shown} includes \"${included}\" of ${dir_of_${name}}/ (${above})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layers of Classes/: a source includes a header above its layer "
                      "(app, then games, then studio and components, then the bridge):\n  ${text}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()

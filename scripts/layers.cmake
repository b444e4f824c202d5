# The game's layers, shared by the native build (CMakeLists.txt) and the web build
# (packaging/web), so both compile each folder against the same include roots.
#
# A layer's include root holds links to its own folders alone, and a folder sees the roots of
# the layers it declares below (and of what those use), so including any other layer fails to
# compile.
get_filename_component(LEXI_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The game folders, lowest first, each with the layers it uses directly.
set(LEXI_GAME_FOLDERS utils flow puzzle characters presentation)
set(LEXI_USES_utils platform)
set(LEXI_USES_flow utils)
set(LEXI_USES_puzzle flow)
set(LEXI_USES_characters puzzle)
# The screens and effects read the board and the round, never the runners.
set(LEXI_USES_presentation puzzle)

# Gives `target` an include root (in the build folder) that links to these source folders.
function(lexi_include_root target scope)
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${LEXI_ROOT}/${folder}" "${root}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# The game folders as libraries of `kind` (STATIC or OBJECT), each beside a target of its
# headers (lexi_<folder>_headers); the engine's lexi_platform_headers must exist. Appends the
# libraries to LEXI_LAYERS.
macro(lexi_game_layers kind)
  foreach(folder IN LISTS LEXI_GAME_FOLDERS)
    add_library(lexi_${folder}_headers INTERFACE)
    lexi_include_root(lexi_${folder}_headers INTERFACE ${folder})
    foreach(used IN LISTS LEXI_USES_${folder})
      target_link_libraries(lexi_${folder}_headers INTERFACE lexi_${used}_headers)
    endforeach()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${LEXI_ROOT}/${folder}/*.cpp)
    add_library(lexi_${folder} ${kind} ${sources})
    target_link_libraries(lexi_${folder} PUBLIC lexi_${folder}_headers)
    list(APPEND LEXI_LAYERS lexi_${folder})
  endforeach()
endmacro()

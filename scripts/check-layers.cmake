# Fails when game code, or an engine header that game code may include, names an SDL, GL or Bullet
# header, and when any of the project's sources includes a file by a path that climbs out of its
# folder (".."). The include roots already refuse a higher layer by its own name; the backend
# headers live in the system's include path and a ".." is found beside the including file, so only
# a look at the sources catches either.
#   cmake -DSOURCE_DIR=<checkout> [-DCHECK=backend|climb] -P scripts/check-layers.cmake  (both by default)
cmake_policy(SET CMP0054 NEW)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(backend "#[ \t]*include[ \t]*[<\"](SDL[_.A-Za-z0-9/]*|epoxy/|GL/|GLES[0-9]*/|bullet/|bt[A-Z]|LinearMath/|BulletCollision/|BulletDynamics/)")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/utils/*" "${SOURCE_DIR}/flow/*" "${SOURCE_DIR}/puzzle/*" "${SOURCE_DIR}/characters/*"
  "${SOURCE_DIR}/presentation/*" "${SOURCE_DIR}/platform/*")
set(faults "")
set(climb "#[ \t]*include[ \t]*[<\"]([^>\"]*/)?\\.\\./")
file(GLOB_RECURSE all RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/app/*" "${SOURCE_DIR}/utils/*" "${SOURCE_DIR}/flow/*"
  "${SOURCE_DIR}/puzzle/*" "${SOURCE_DIR}/characters/*" "${SOURCE_DIR}/presentation/*" "${SOURCE_DIR}/platform/*"
  "${SOURCE_DIR}/tests/*" "${SOURCE_DIR}/bench/*" "${SOURCE_DIR}/fuzz/*")
if(CHECK STREQUAL "backend")
  set(all "")
endif()
if(CHECK STREQUAL "climb")
  set(files "")
endif()
# Appends to `faults` each include line of the sources in `sources` that matches `pattern`, with
# `why` after it; a source matching `exempt` is passed over.
function(scan_includes sources pattern exempt why)
  set(found "${faults}")
  foreach(f IN LISTS ${sources})
    if(NOT f MATCHES "\\.(h|hpp|cpp|inc)$" OR (exempt AND f MATCHES "${exempt}"))
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${f}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      list(APPEND found "${f}: ${line}${why}")
    endforeach()
  endforeach()
  set(faults "${found}" PARENT_SCOPE)
endfunction()

scan_includes(all "${climb}" "" " (climbs out of its folder: name the layer's header instead)")
# Rendering wraps SDL and GL; physics sources and its two private headers wrap Bullet.
scan_includes(files "${backend}" "^platform/render/|^platform/physics/.*\\.cpp$|^platform/physics/(BulletConvert|PhysicsInternal)\\.h$" "")
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "SDL, GL and Bullet stay behind the engine's own types, and includes stay in the layers:\n  ${text}")
endif()

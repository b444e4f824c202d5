# Fails when game code, or an engine header that game code may include, names an SDL, GL or Bullet
# header. The include roots already refuse a higher layer; these headers live in the system's own
# include path, so only a look at the sources catches them.
#   cmake -DSOURCE_DIR=<checkout> -P scripts/check-layers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
set(backend "#[ \t]*include[ \t]*[<\"](SDL[_.A-Za-z0-9/]*|epoxy/|GL/|GLES[0-9]*/|bullet/|bt[A-Z]|LinearMath/|BulletCollision/|BulletDynamics/)")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/utils/*" "${SOURCE_DIR}/flow/*" "${SOURCE_DIR}/puzzle/*" "${SOURCE_DIR}/characters/*"
  "${SOURCE_DIR}/presentation/*" "${SOURCE_DIR}/platform/*")
set(faults "")
foreach(f IN LISTS files)
  if(NOT f MATCHES "\\.(h|hpp|cpp|inc)$")
    continue()
  endif()
  # Rendering wraps SDL and GL; physics sources and its two private headers wrap Bullet.
  if(f MATCHES "^platform/render/" OR f MATCHES "^platform/physics/.*\\.cpp$"
     OR f MATCHES "^platform/physics/(BulletConvert|PhysicsInternal)\\.h$")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${f}" lines REGEX "${backend}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND faults "${f}: ${line}")
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "SDL, GL and Bullet stay behind the engine's own types:\n  ${text}")
endif()

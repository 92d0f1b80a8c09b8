# Sourced by the build scripts: compiles through ccache when it is installed
# (read by CMake when a build tree is first configured).
if command -v ccache >/dev/null 2>&1 && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

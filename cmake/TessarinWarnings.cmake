# The warnings of the program's own code, in one place: every target of this tree is the
# program's own. The libraries it uses come in through imported targets (Qt, GoogleTest, Google
# Benchmark, CLI11, Open MPI, IT++), whose include folders CMake passes as system folders, or sit
# in the compiler's own system folders (SimpleIni, chmlib); their warnings stay silent.
#
# TESSARIN_WERROR makes every warning an error; the option applies to whichever build folder sets
# it, so the normal, sanitised and fuzz builds each get it by their own -DTESSARIN_WERROR=ON.
option(TESSARIN_WERROR "Stop the build at any warning in the program's own code" OFF)

set(TESSARIN_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
if(TESSARIN_WERROR)
  list(APPEND TESSARIN_WARNINGS -Werror)
endif()
add_compile_options(${TESSARIN_WARNINGS})

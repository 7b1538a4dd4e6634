# The warnings of the program's own code, in one place: every target of this tree is the
# program's own. The libraries it uses come in through imported targets (Qt, GoogleTest, Google
# Benchmark, CLI11, Open MPI, IT++), whose include folders CMake passes as system folders, or sit
# in the compiler's own system folders (SimpleIni, chmlib); their warnings stay silent.
#
# TESSARIN_WERROR makes every warning an error. It starts as the environment's TESSARIN_WERROR
# when a build folder is first configured, so one export before a script covers every folder the
# script configures (the normal, sanitised and fuzz builds); -DTESSARIN_WERROR=ON|OFF sets it for
# one folder.
set(werror_default OFF)
if("$ENV{TESSARIN_WERROR}")
  set(werror_default ON)
endif()
option(TESSARIN_WERROR "Stop the build at any warning in the program's own code" ${werror_default})

set(TESSARIN_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast)
if(TESSARIN_WERROR)
  list(APPEND TESSARIN_WARNINGS -Werror)
endif()
add_compile_options(${TESSARIN_WARNINGS})

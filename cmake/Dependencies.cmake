# Libraries from the distribution: GMP with its C++ classes, libxml2, readline.
find_package(LibXml2 REQUIRED)
find_package(BISON 3.0 REQUIRED)
find_package(FLEX 2.6 REQUIRED)

find_path(GMP_INCLUDE_DIR gmpxx.h REQUIRED)
find_library(GMP_LIBRARY gmp REQUIRED)
find_library(GMPXX_LIBRARY gmpxx REQUIRED)
add_library(tesk_gmp INTERFACE)
target_include_directories(tesk_gmp INTERFACE ${GMP_INCLUDE_DIR})
target_link_libraries(tesk_gmp INTERFACE ${GMPXX_LIBRARY} ${GMP_LIBRARY})

find_path(READLINE_INCLUDE_DIR readline/readline.h REQUIRED)
find_library(READLINE_LIBRARY readline REQUIRED)
add_library(tesk_readline INTERFACE)
target_include_directories(tesk_readline INTERFACE ${READLINE_INCLUDE_DIR})
target_link_libraries(tesk_readline INTERFACE ${READLINE_LIBRARY})

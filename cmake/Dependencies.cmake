# Libraries from the distribution: GMP with its C++ classes, libxml2, readline.

# The statically linked 32-bit build (compiled with -m32) takes the i386
# multiarch archives; their own dependencies must then be named, as a static
# link does not follow them.
option(TESK_STATIC32 "Link tesk statically, for a 32-bit target" OFF)
if(TESK_STATIC32)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    message(FATAL_ERROR "TESK_STATIC32 needs a 32-bit compiler: configure with -m32 in the C and C++ flags")
  endif()
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  # pkg-config would point the searches at the 64-bit libraries.
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig)
  add_link_options(-static)
endif()
find_package(LibXml2 REQUIRED)
if(TESK_STATIC32)
  foreach(lib icuuc icudata z lzma)
    find_library(XML_DEP_${lib} ${lib} REQUIRED)
    set_property(TARGET LibXml2::LibXml2 APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${XML_DEP_${lib}})
  endforeach()
  # The ICU archives are C++ and use threads and the dynamic loader's API.
  set_property(TARGET LibXml2::LibXml2 APPEND PROPERTY INTERFACE_LINK_LIBRARIES m pthread dl)
endif()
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
if(TESK_STATIC32)
  find_library(TINFO_LIBRARY tinfo REQUIRED)
  target_link_libraries(tesk_readline INTERFACE ${TINFO_LIBRARY})
endif()

# One static library per component. Sources are picked up by globbing, so a
# new file needs no CMake edit; grammars are generated from .y/.l files found
# in the same directories.
#
#   tesk_component(NAME <target> DIRS <dir>... [EXCLUDE <regex>] [DEPS <target>...]
#                  [UNITY [OBJECT_MODEL] [BATCH <n>]])
#
# UNITY compiles the library in batches of neighbouring sources (a unity
# build, see TESK_UNITY): the headers a package shares are parsed and their
# inline code generated once a batch instead of once a file. BATCH, in place
# of TESK_UNITY_BATCH_SIZE, sets the sources of a batch for a library whose
# file-scope names are unique across more neighbours.
# OBJECT_MODEL marks a model layer that keeps some sources out of the
# batches: in the object model a file may name the functions it installs
# (finalize, print, ...) by those bare names in its anonymous namespace, a
# deliberate convention, so every source that defines one (TESK_INSTALLED)
# compiles alone.
# Other file-scope names are unique within a library.
function(tesk_component)
  cmake_parse_arguments(C "UNITY;OBJECT_MODEL" "NAME;EXCLUDE;BATCH" "DIRS;FILES;DEPS" ${ARGN})
  set(sources)
  set(generated)
  set(grammars)
  set(scanners)
  foreach(dir IN LISTS C_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${dir}/*.cc ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    file(GLOB_RECURSE y CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.y)
    file(GLOB_RECURSE l CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.l)
    list(APPEND sources ${found})
    list(APPEND grammars ${y})
    list(APPEND scanners ${l})
  endforeach()
  foreach(f IN LISTS C_FILES)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${f})
    list(APPEND sources ${found})
  endforeach()
  if(C_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${C_EXCLUDE}")
    list(FILTER grammars EXCLUDE REGEX "${C_EXCLUDE}")
    list(FILTER scanners EXCLUDE REGEX "${C_EXCLUDE}")
  endif()
  # Each grammar foo.y becomes foo.tab.cc/foo.tab.hh, each scanner foo.l
  # becomes foo.lex.cc, in the build tree beside the path of the source.
  foreach(g IN LISTS grammars)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${g})
    get_filename_component(reldir ${rel} DIRECTORY)
    get_filename_component(base ${g} NAME_WE)
    set(out ${PROJECT_BINARY_DIR}/gen/${reldir}/${base}.tab.cc)
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/gen/${reldir})
    bison_target(${C_NAME}_${base}_y ${g} ${out}
                 DEFINES_FILE ${PROJECT_BINARY_DIR}/gen/${reldir}/${base}.tab.hh
                 COMPILE_FLAGS "-Wno-other")
    list(APPEND generated ${out})
  endforeach()
  foreach(s IN LISTS scanners)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${s})
    get_filename_component(reldir ${rel} DIRECTORY)
    get_filename_component(base ${s} NAME_WE)
    set(out ${PROJECT_BINARY_DIR}/gen/${reldir}/${base}.lex.cc)
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/gen/${reldir})
    flex_target(${C_NAME}_${base}_l ${s} ${out})
    list(APPEND generated ${out})
  endforeach()
  # The generated parsers and scanners each define the same yy* names and
  # macros, so they always compile alone.
  if(generated)
    set_source_files_properties(${generated} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    list(APPEND sources ${generated})
  endif()
  if(NOT sources)
    # Components are created as code arrives; until then the target is empty.
    add_library(${C_NAME} INTERFACE)
    target_include_directories(${C_NAME} INTERFACE ${PROJECT_SOURCE_DIR}
                               ${PROJECT_BINARY_DIR}/gen)
    target_link_libraries(${C_NAME} INTERFACE ${C_DEPS})
    return()
  endif()
  foreach(src IN LISTS sources)
    if(src MATCHES "${TESK_UNITY_ALONE}")
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    elseif(TESK_UNITY AND C_UNITY AND C_OBJECT_MODEL AND EXISTS ${src})
      file(STRINGS ${src} installed REGEX "${TESK_INSTALLED}" LIMIT_COUNT 1)
      if(installed)
        set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
  add_library(${C_NAME} STATIC ${sources})
  if(TESK_WERROR)
    target_compile_options(${C_NAME} PRIVATE -Werror)
  endif()
  target_compile_options(${C_NAME} PRIVATE ${TESK_FUNCTION_CAST_GUARD})
  target_include_directories(${C_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/gen)
  if(TESK_UNITY AND C_UNITY)
    if(NOT C_BATCH)
      set(C_BATCH ${TESK_UNITY_BATCH_SIZE})
    endif()
    set_target_properties(${C_NAME} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${C_BATCH})
  endif()
  target_link_libraries(${C_NAME} PUBLIC ${C_DEPS})
endfunction()

# A function called through a pointer of another function type is undefined
# behaviour. In every gcc tree our own code refuses the casts gcc can see:
# another number of parameters, another return type, parameters of other
# sizes. gcc takes any pointer parameter for any other, so a void* in place
# of an environment pointer passes here; the clang run (`make ubsan-clang`)
# catches that one when the call happens.
set(TESK_FUNCTION_CAST_GUARD $<$<CXX_COMPILER_ID:GNU>:-Werror=cast-function-type>)

# Sources that compile alone in a unity build, and why:
# - the SMT-LIB symbol handler files name the shapes of their handlers
#   briefly (Exact, Chain, Indexed, ...), each in its own anonymous namespace;
# - the core's vectors each define their element and vector types as T and
#   V for the shared implementation they instantiate.
set(TESK_UNITY_ALONE "/smtsolver/smtlib/SmtLib[A-Za-z]*Handlers\\.cc$|/korvu/core/utils/[A-Za-z]*Vector\\.cc$")
# The definition, at the start of a line, of an installed function of the
# object model under its bare name.
set(TESK_INSTALLED "^[A-Za-z][A-Za-z0-9_:<>*& ]*[ *&]((comp|loader)_)?(finalize|print|init|quit)\\(")

# The layer graph. korvu_utils is the part of the core below the
# decision-diagram package (allocation wrapper, containers, environment,
# options, errors, streams, numbers): it must not call the rest of korvu.
set(KORVU_UTILS_DIRS korvu/core/utils korvu/core/opt)
set(KORVU_UTILS_FILES korvu/core/cinit/KorvuEnv*.cc)

# The solvers, the decision diagrams and the core's utilities compile in
# batches of 32: the SMT solver, the largest library, then builds in 15%
# less CPU time than in batches of 16 (326 against 382 CPU-seconds in the
# sanitizer tree), each batch taking about 40 s; batches of 64 would save 8%
# more but make the longest jobs of a 2-core build last twice as long. The
# model layers' sources repeat file-scope names (env_of, invalid_code,
# kEncodingCount, ...) across packages, and keep TESK_UNITY_BATCH_SIZE.
set(tesk_solver_batch BATCH 32)
tesk_component(NAME cdclsat UNITY ${tesk_solver_batch} DIRS cdclsat)
tesk_component(NAME smtsolver UNITY ${tesk_solver_batch} DIRS smtsolver DEPS tesk_gmp)
# Compiler options of the SMT solver's hot packages alone, after the tree's
# own: the clang tree (Makefile, ubsan-clang) compiles everything
# unoptimised but these, where its tests spend their time: the search, the
# theories but floating point, the term layer, the preprocessing and the
# interface (TESK_SMTSOLVER_HOT). The solver's other packages took under 2%
# of the clang run's samples and keep the tree's options. The hot
# sources form an object library of their own, whose objects come first in
# the solver's archive, so that of an inline function compiled both ways
# the linker mostly takes their copy.
set(TESK_SMTSOLVER_FLAGS "" CACHE STRING "Compiler options of the SMT solver's hot packages alone")
set(TESK_SMTSOLVER_HOT "/smtsolver/(api|arr|bv|dl|dpll|euf|foundation|la|laz|na|preprocessing|terms)/")
if(TESK_SMTSOLVER_FLAGS)
  separate_arguments(tesk_smtsolver_flags UNIX_COMMAND "${TESK_SMTSOLVER_FLAGS}")
  get_target_property(tesk_smt_sources smtsolver SOURCES)
  set(tesk_smt_hot ${tesk_smt_sources})
  list(FILTER tesk_smt_hot INCLUDE REGEX "${TESK_SMTSOLVER_HOT}")
  list(FILTER tesk_smt_sources EXCLUDE REGEX "${TESK_SMTSOLVER_HOT}")
  set_property(TARGET smtsolver PROPERTY SOURCES ${tesk_smt_sources})
  add_library(smtsolver_hot OBJECT ${tesk_smt_hot})
  foreach(prop COMPILE_OPTIONS INCLUDE_DIRECTORIES UNITY_BUILD UNITY_BUILD_BATCH_SIZE)
    get_target_property(value smtsolver ${prop})
    if(value)
      set_property(TARGET smtsolver_hot PROPERTY ${prop} ${value})
    endif()
  endforeach()
  target_compile_options(smtsolver_hot PRIVATE ${tesk_smtsolver_flags})
  target_link_libraries(smtsolver_hot PRIVATE tesk_gmp)
  target_link_libraries(smtsolver PRIVATE smtsolver_hot)
endif()
# The flat interface's version text names the source revision of the build;
# only that one file gets it, so other objects stay cache hits across commits.
execute_process(COMMAND git rev-parse --short=12 HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE tesk_revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(tesk_revision MATCHES "^[0-9a-f]+$")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/smtsolver/api/quendle.cc PROPERTIES
                              COMPILE_DEFINITIONS TESK_SOURCE_REVISION="${tesk_revision}")
endif()
tesk_component(NAME korvu_utils UNITY ${tesk_solver_batch} DIRS ${KORVU_UTILS_DIRS} FILES ${KORVU_UTILS_FILES}
               DEPS tesk_gmp)
tesk_component(NAME bddpkg UNITY ${tesk_solver_batch} DIRS bddpkg DEPS korvu_utils)
# The reduced Boolean circuits live under tabri/ but belong to the
# model-checking core (bounded model checking is built on them), so they are
# part of korvu, not of the extended layer.
tesk_component(NAME korvu UNITY DIRS korvu tabri/core/rbc
               EXCLUDE "korvu/core/(utils|opt)/|korvu/core/cinit/KorvuEnv[^/]*\\.cc$"
               DEPS korvu_utils bddpkg cdclsat LibXml2::LibXml2 tesk_readline)
# Inside brox::ic3 a bare Environment would mean the engine's own class once
# a batch has read its header and the SMT solver's where a file compiles
# alone, so ic3smt's sources always write brox::Environment for the solver's.
tesk_component(NAME ic3smt UNITY ${tesk_solver_batch} DIRS ic3smt DEPS smtsolver)
tesk_component(NAME quorvex UNITY ${tesk_solver_batch} DIRS quorvex DEPS cdclsat)
tesk_component(NAME tabri UNITY OBJECT_MODEL DIRS tabri EXCLUDE "tabri/core/rbc/" DEPS korvu smtsolver ic3smt quorvex)
tesk_component(NAME senvil UNITY OBJECT_MODEL DIRS senvil DEPS tabri)
tesk_component(NAME fenk UNITY DIRS fenk DEPS senvil)
tesk_component(NAME tesk_lib UNITY DIRS tesk EXCLUDE "tesk/main\\.cc$" DEPS fenk)

add_executable(tesk tesk/main.cc)
if(TESK_WERROR)
  target_compile_options(tesk PRIVATE -Werror)
endif()
target_compile_options(tesk PRIVATE ${TESK_FUNCTION_CAST_GUARD})
target_link_libraries(tesk PRIVATE tesk_lib)
target_compile_definitions(tesk PRIVATE TESK_VERSION="${PROJECT_VERSION}")

# Shared build helpers: tests, fuzz targets with seed replay, delivered data.

set(VUX_ONLY_LABEL "" CACHE STRING "Build only the tests that carry this label")

# Environment of every test. The sanitizers' options are compiled into each
# program instead (tests/support/SanitizerDefaults.cpp), so they hold for
# programs that tests start too.
set(VUX_TEST_ENV "QT_QPA_PLATFORM=offscreen")

# The compile definitions (DEFINES) and the targets to build first (DEPENDS) of
# a test program; WITH_PROGRAM adds the paths of the built VUX_GMouse and
# virtual mouse (VUX_PROGRAM_PATH, VUX_VIRTUAL_MOUSE_PATH) and builds both.
macro(vux_test_program_needs target)
  if(T_WITH_PROGRAM)
    list(PREPEND T_DEFINES VUX_PROGRAM_PATH="$<TARGET_FILE:VUX_GMouse>"
         VUX_VIRTUAL_MOUSE_PATH="$<TARGET_FILE:virtual-mouse>")
    list(PREPEND T_DEPENDS VUX_GMouse virtual-mouse)
  endif()
  if(T_DEFINES)
    target_compile_definitions(${target} PRIVATE ${T_DEFINES})
  endif()
  if(T_DEPENDS)
    add_dependencies(${target} ${T_DEPENDS})
  endif()
endmacro()

# vux_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [LABELS l...]
#              [DEFINES d...] [DEPENDS t...] [WITH_PROGRAM])
# One GoogleTest executable; every TEST in it becomes its own ctest entry.
# With VUX_ONLY_LABEL set (the ThreadSanitizer build uses "threads"), only tests
# carrying that label are built and registered.
function(vux_add_test)
  cmake_parse_arguments(T "WITH_PROGRAM" "NAME" "SOURCES;LIBS;LABELS;DEFINES;DEPENDS" ${ARGN})
  if(VUX_ONLY_LABEL AND NOT VUX_ONLY_LABEL IN_LIST T_LABELS)
    # Defined, so that settings made on it elsewhere hold, but neither built nor run.
    add_executable(${T_NAME} EXCLUDE_FROM_ALL ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vux_includes GTest::gtest GTest::gmock GTest::gtest_main)
    vux_test_program_needs(${T_NAME})
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VUX_TEST_TARGETS ${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vux_includes GTest::gtest GTest::gmock GTest::gtest_main)
  vux_test_program_needs(${T_NAME})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Discovered tests carry one label (a list would not survive the generated
  # script): "threads" where given, as the ThreadSanitizer run selects by it.
  if("threads" IN_LIST T_LABELS)
    set(label threads)
  elseif(T_LABELS)
    list(GET T_LABELS 0 label)
  else()
    set(label unit)
  endif()
  # Tests of the kernel's devices make devices every program sees (a second
  # TESK mouse, a virtual keyboard): one at a time.
  # A test that waits on the kernel for ever fails after two minutes there.
  set(serial FALSE)
  set(timeout 300)
  if(label STREQUAL "kernel")
    set(serial TRUE)
    set(timeout 120)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${VUX_TEST_ENV}" LABELS ${label} TIMEOUT ${timeout} RUN_SERIAL ${serial})
endfunction()

# vux_add_x11_test(NAME name LABELS l... TIMEOUT seconds
#                  {COMMAND command args... |
#                   TARGET exe SOURCES a.cpp LIBS lib... [DEFINES d...] [DEPENDS t...]
#                   [WITH_PROGRAM]})
# A test under an X server of its own (Xvfb, kept from resetting between its
# clients, so that a keymap set before the program starts holds): a command, or
# a GoogleTest program built here and run as a whole.
set(VUX_XVFB_RUN xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
function(vux_add_x11_test)
  cmake_parse_arguments(T "WITH_PROGRAM" "NAME;TARGET;TIMEOUT"
                        "COMMAND;SOURCES;LIBS;DEFINES;DEPENDS;LABELS" ${ARGN})
  if(T_TARGET)
    vux_add_test_executable(NAME ${T_TARGET} SOURCES ${T_SOURCES}
      LIBS ${T_LIBS} vux_includes GTest::gtest GTest::gtest_main)
    vux_test_program_needs(${T_TARGET})
    set(T_COMMAND $<TARGET_FILE:${T_TARGET}>)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${VUX_XVFB_RUN} ${T_COMMAND})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "${VUX_TEST_ENV}" LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()

# vux_add_test_executable(NAME name SOURCES a.cpp LIBS lib...)
# An executable of the tests, built beside the test programs: a test run as a
# whole, or a helper that tests start (an X client that reports what it sees,
# a tray host, a probe).
function(vux_add_test_executable)
  cmake_parse_arguments(H "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${H_NAME} ${H_SOURCES})
  target_link_libraries(${H_NAME} PRIVATE ${H_LIBS})
  set_target_properties(${H_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# vux_add_fuzzer(NAME name SOURCES fuzz_x.cpp LIBS lib...)
# The target defines LLVMFuzzerTestOneInput. With VUX_BUILD_FUZZ and clang it links
# libFuzzer; in every test build it also links a replay driver that feeds it each
# seed file of fuzz/corpus/<name>/, registered as a normal test.
function(vux_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${F_NAME})
  if(VUX_BUILD_TESTS AND NOT VUX_ONLY_LABEL)
    add_executable(${F_NAME}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS} vux_includes)
    set_target_properties(${F_NAME}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_test(NAME fuzz_replay.${F_NAME} COMMAND ${F_NAME}_replay ${corpus})
    set_tests_properties(fuzz_replay.${F_NAME} PROPERTIES ENVIRONMENT "${VUX_TEST_ENV}" LABELS fuzz TIMEOUT 300)
  endif()
  if(VUX_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} vux_includes)
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
endfunction()

# vux_deliver(SOURCE file DEST relative/path)
# Places delivered data beside the program only where the file is missing, so a
# rebuild never overwrites what the user changed.
function(vux_deliver)
  cmake_parse_arguments(D "" "SOURCE;DEST" "" ${ARGN})
  string(MAKE_C_IDENTIFIER "deliver_${D_DEST}" tgt)
  add_custom_target(${tgt} ALL
    COMMAND ${CMAKE_COMMAND} -DSRC=${D_SOURCE} -DDST=${CMAKE_BINARY_DIR}/${D_DEST}
            -P ${PROJECT_SOURCE_DIR}/cmake/CopyIfMissing.cmake
    DEPENDS ${D_SOURCE}
    COMMENT "Delivering ${D_DEST} where missing"
    VERBATIM)
endfunction()

# In a sanitizer build, every program gets the sanitizers' defaults compiled in.
# Runs once all targets exist (called at the end of the top-level CMakeLists.txt).
function(vux_add_sanitizer_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${t} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/SanitizerDefaults.cpp)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    vux_add_sanitizer_defaults(${sub})
  endforeach()
endfunction()

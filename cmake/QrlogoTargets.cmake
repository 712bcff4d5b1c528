# Shared settings for qrlogo's own targets: C++20 and warnings as errors in our code only.
function(qrlogo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-error=deprecated-declarations)
    if(QRLOGO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC's flow analysis under the sanitizers reports uninitialised members inside the
        # standard library (std::function in std::regex) that the normal build does not.
        target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
endfunction()

# A folder's include root: a folder in the build tree that holds only a link to the source
# folder, so "<folder>/x.h" resolves there and nothing beside it does. A target sees the roots
# of its own folder and of what it links; an include of any other folder does not compile.
function(qrlogo_include_root folder out)
    string(REPLACE "/" "-" name ${folder})
    set(root ${PROJECT_BINARY_DIR}/include-roots/${name})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    set(${out} ${root} PARENT_SCOPE)
endfunction()

# One static library per folder: qrlogo_library(name SOURCES ...), the folder's own include
# root public.
function(qrlogo_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
    add_library(${name} STATIC ${arg_SOURCES})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    qrlogo_include_root(${folder} root)
    target_include_directories(${name} PUBLIC ${root})
    qrlogo_warnings(${name})
endfunction()

# A program of ours that lands in build/bin.
function(qrlogo_program name)
    add_executable(${name} ${ARGN})
    qrlogo_warnings(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# A test program: qrlogo_test(name [LABEL unit|e2e|tsan] [SERVICE_PORT] SOURCES ...). Its cases are discovered
# one by one for ctest and carry the label (default unit). tests/test_main.cpp sets the
# environment: Qt's offscreen platform, QRLOGO_SOURCE_DIR and QRLOGO_BIN_DIR.
function(qrlogo_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "SERVICE_PORT" "LABEL" "SOURCES")
    if(NOT arg_LABEL)
        set(arg_LABEL unit)
    endif()
    add_executable(${name} ${arg_SOURCES})
    qrlogo_warnings(${name})
    qrlogo_include_root(tests tests_root)
    target_include_directories(${name} PRIVATE ${tests_root})
    target_link_libraries(${name} PRIVATE qrlogo_test_main GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    # Tests that start the QR service on the port the program is built for (every end-to-end
    # test among them) run in a network namespace of their own, so that port is always theirs;
    # where none can be made they exit 77 and are skipped.
    set(skip_code "")
    if(arg_LABEL STREQUAL "e2e" OR arg_SERVICE_PORT)
        set_target_properties(${name} PROPERTIES
            CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/own_network.sh)
        set(skip_code SKIP_RETURN_CODE 77)
    endif()
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${arg_LABEL} ${skip_code}
        DISCOVERY_TIMEOUT 60)
    # unit_tests, e2e_tests and tsan_tests build what one label runs.
    add_dependencies(${arg_LABEL}_tests ${name})
endfunction()

# A libFuzzer target: fuzz/<name>/ holds its source and its seed corpus in corpus/.
function(qrlogo_fuzz_target name)
    add_executable(fuzz-${name} ${ARGN})
    qrlogo_warnings(fuzz-${name})
    target_link_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(fuzz-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    add_dependencies(fuzz_targets fuzz-${name})
endfunction()

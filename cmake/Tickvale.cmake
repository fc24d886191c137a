# Shared build settings and helpers for every Tickvale target.

add_compile_options(-Wall -Wextra -Wpedantic)

if(TICKVALE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# tv_add_qtest(NAME <name> SOURCES <files...> LIBS <targets...>)
# A Qt Test binary registered with CTest, run headless with a pinned locale and
# time zone so that dates and number formats do not depend on the machine.
# Each links tv_testrun (tests/support), so that it also runs by itself.
function(tv_add_qtest)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test tv_testrun ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(env
        QT_QPA_PLATFORM=offscreen
        LANG=C.UTF-8
        LC_ALL=C.UTF-8
        TZ=UTC
        TICKVALE_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}
        TICKVALE_BIN_DIR=${CMAKE_BINARY_DIR}/bin)
    if(TICKVALE_SANITIZE)
        list(APPEND env
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/.ci/lsan.supp:print_suppressions=0"
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# Test scripts as ctest tests; Python ones, one per test class (a class with a `def test_` of its
# own), named NAME.CLASS and run as `COMMAND... CLASS`. A script runs its cases through
# tests/support/unittest_main.py, which exits with 77 when a case was skipped: ctest then reports
# the class as skipped, not as passed. The classes are read from the script, which the
# configuration then depends on, so that a new class is a new test without another edit here.
#
#   kelpo_add_python_test_classes(NAME SCRIPT COMMAND command... [LABELS label...]
#                                 [PROPERTIES property value...])
function(kelpo_add_python_test_classes name script)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "COMMAND;LABELS;PROPERTIES")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
    file(STRINGS ${script} lines REGEX "^(class |    def test_)")
    set(classes "")
    set(current "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^class ([A-Za-z0-9_]+)")
            set(current ${CMAKE_MATCH_1})
        elseif(current AND NOT current IN_LIST classes)
            list(APPEND classes ${current})
        endif()
    endforeach()
    if(NOT classes)
        message(FATAL_ERROR "${script} holds no test class")
    endif()
    foreach(class IN LISTS classes)
        add_test(NAME ${name}.${class} COMMAND ${ARG_COMMAND} ${class})
        set_tests_properties(${name}.${class} PROPERTIES
            SKIP_RETURN_CODE 77 LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
    endforeach()
endfunction()

# A test script that exits with 77 when it skips, as one ctest test.
function(kelpo_add_script_test name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "COMMAND;LABELS;PROPERTIES")
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS "${ARG_LABELS}" ${ARG_PROPERTIES})
endfunction()

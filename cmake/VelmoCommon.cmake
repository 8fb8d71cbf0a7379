# Settings shared by every target of the project: call velmo_apply_common_settings(target)
# instead of directory-wide flags, so each target states what it is built with.

function(velmo_apply_common_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Werror=switch -Wno-missing-field-initializers)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    VELMO_VERSION="${PROJECT_VERSION}")
  if(VELMO_SANITIZERS)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# velmo_add_library(NAME SOURCES... LINKS ...) builds a static library with the common settings.
function(velmo_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  velmo_apply_common_settings(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(VELMO_SANITIZERS)
    target_link_options(${name} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# One line registers a test: velmo_add_test(NAME SOURCES... LINKS ...).
# Tests run offscreen, in a fixed locale, with their own settings and data folders.
function(velmo_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LINKS;LABELS" ${ARGN})
  set(target test_${name})
  add_executable(${target} ${ARG_SOURCES})
  velmo_apply_common_settings(${target})
  target_link_libraries(${target} PRIVATE Qt6::Test velmo_testsupport ${ARG_LINKS})
  add_test(NAME ${name} COMMAND ${target})
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 300)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

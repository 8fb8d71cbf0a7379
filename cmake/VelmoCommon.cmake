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
# Its folder's parent is the include root: a module's CMakeLists.txt in src/<module>/ makes src/ the
# root, so everything is included by its path from src/ ("sales/saleline.h").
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

# A feature module is one folder under src/ with one CMakeLists.txt calling
#   velmo_add_module(<name> SOURCES ... VIEWS ... LINKS ... VIEW_LINKS ...)
# which gives it its two libraries: velmo_<name> (records, rules, services; no widgets, testable
# without a window) and velmo_<name>_views (screens, and views/<name>module.cpp registering the
# module's routes). The executable links every module's views library.
function(velmo_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;VIEWS;LINKS;VIEW_LINKS" ${ARGN})
  velmo_add_library(velmo_${name} SOURCES ${ARG_SOURCES} LINKS ${ARG_LINKS})
  if(ARG_VIEWS)
    velmo_add_library(velmo_${name}_views SOURCES ${ARG_VIEWS} LINKS velmo_${name} ${ARG_VIEW_LINKS})
    set_property(GLOBAL APPEND PROPERTY VELMO_VIEW_LIBRARIES velmo_${name}_views)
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

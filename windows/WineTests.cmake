# Included by the main build off Windows: cross-builds the Windows backends' Qt-free cores and
# their tests (windows/CMakeLists.txt) for 32- and 64-bit Windows with mingw-w64, and runs them
# under Wine in ctest, each program in a fresh prefix made by windows/run-under-wine.sh.
option(SKELMAR_WINDOWS_BACKENDS "Cross-build the Windows backends with mingw-w64 and test them under Wine" ON)
if(WIN32 OR NOT SKELMAR_WINDOWS_BACKENDS)
  return()
endif()

include(ExternalProject)
set(wine_runner ${CMAKE_SOURCE_DIR}/windows/run-under-wine.sh)
foreach(arch i686 x86_64)
  set(windows_build_${arch} ${CMAKE_BINARY_DIR}/windows-${arch})
  set(windows_tests_${arch} ${windows_build_${arch}}/skelmar_win32_tests.exe)
  find_program(SKELMAR_MINGW_CXX_${arch} NAMES ${arch}-w64-mingw32-g++-posix)
  if(NOT SKELMAR_MINGW_CXX_${arch})
    # The tests below then fail and say so: scripts/deps installs the compilers.
    message(WARNING "${arch}-w64-mingw32-g++-posix not found: the Windows backends are not built for ${arch} (run scripts/deps)")
    continue()
  endif()
  set(launcher_args)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  ExternalProject_Add(windows_backends_${arch}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/windows
    BINARY_DIR ${windows_build_${arch}}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/mingw-w64-${arch}.cmake
               -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} ${launcher_args}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endforeach()

# Tests named Desktop* open windows and send keys: they need the X server scripts/test runs
# ctest under, one at a time like the other X11 tests. The 32-bit program reads back GTA2's
# key that the 64-bit one wrote, in the same prefix. The others run in a network namespace of
# their own, where a ping can go unanswered without anything leaving the machine. The code page
# tests run again with a Cyrillic locale, which gives the program the ANSI code page 1251.
set(no_desktop_filter "--gtest_filter=-Desktop*:CrossViewReader.*:AnsiCodePageCyrillic.*")
set(cyrillic_filter "--gtest_filter=AnsiCodePage*")
add_test(NAME wine_backends_i686
         COMMAND ${wine_runner} --own-network wine ${windows_tests_i686} ${no_desktop_filter}
                 --then LC_ALL=ru_RU.UTF-8 wine ${windows_tests_i686} ${cyrillic_filter})
add_test(NAME wine_backends_x86_64
         COMMAND ${wine_runner} --own-network wine64 ${windows_tests_x86_64} ${no_desktop_filter}
                 --then wine ${windows_tests_i686} --gtest_filter=CrossViewReader.*
                 --then LC_ALL=ru_RU.UTF-8 wine64 ${windows_tests_x86_64} ${cyrillic_filter})
set_tests_properties(wine_backends_i686 wine_backends_x86_64 PROPERTIES LABELS windows TIMEOUT 300)
add_test(NAME wine_desktop_i686 COMMAND ${wine_runner} --display wine ${windows_tests_i686} --gtest_filter=Desktop*)
add_test(NAME wine_desktop_x86_64 COMMAND ${wine_runner} --display wine64 ${windows_tests_x86_64} --gtest_filter=Desktop*)
set_tests_properties(wine_desktop_i686 wine_desktop_x86_64 PROPERTIES LABELS "windows;x11" RESOURCE_LOCK x11_display TIMEOUT 300)
# run-under-wine.sh fails a program that ran no test. This runs the real program with a filter
# that matches nothing and passes only on that complaint (the runner says it together with
# its failing exit status), not on any other failure such as a missing Wine.
add_test(NAME wine_filter_matching_nothing_fails
         COMMAND ${wine_runner} wine64 ${windows_tests_x86_64} --gtest_filter=NoSuchSuite.NoSuchTest)
set_tests_properties(wine_filter_matching_nothing_fails PROPERTIES LABELS windows TIMEOUT 300
                     PASS_REGULAR_EXPRESSION "skelmar_win32_tests.exe ran no test: check its --gtest_filter")

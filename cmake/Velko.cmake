# A unity build (CMAKE_UNITY_BUILD, as scripts/test and scripts/fuzz configure) compiles each
# target's sources a batch at a time, as one unit: the headers they share, most of what a source costs
# to compile, are read once a batch instead of once a source. What a source keeps to itself (an
# anonymous namespace, a using-directive, an alias) then reaches the sources after it in its batch;
# the sources below clash that way with another of their target, and are compiled on their own.
# GCC takes every source of a batch for a header, and would warn of each class there that uses an
# anonymous namespace (-Wsubobject-linkage): a unity build leaves that warning out.
set(VELKO_UNITY_APART
  src/activation/ActivationOrder.cpp
  src/app/NotificationsView.cpp
  src/brochure/SelectableHighlightableElement.cpp
  src/brochure/prices/BrochureProfitAccountViewController.cpp
  src/brochure/screens/BrochureStyleScenes.cpp
  src/orders/store/CloudDraftDelete.cpp
  src/orders/store/DraftSync.cpp
  src/orders/store/OrderKeyIndex.cpp
  src/promotion/PromotionViewController.cpp
  tests/app/AppSingletonTests.cpp
  tests/app/LoginViewControllerTests.cpp
  tests/brochure/BrochureIntermediateDataOrderTests.cpp
  tests/brochure/SaveBrochuresOrderTests.cpp
  tests/brochure/SelectableHighlightableElementTests.cpp
  tests/brochure/products/BrochureProductListViewControllerTests.cpp
  tests/models/LoginResultTests.cpp
  tests/orders/sendstates/OrderSendStatesTests.cpp
  tests/orders/store/OrderCopiesTests.cpp
  tests/platform/foundation/FileIOTests.cpp
  tests/platform/services/UserNotificationCenterTests.cpp
  tests/tools/devserver/OrderLedgerTests.cpp
  tests/ui/TableDataSourceTests.cpp
)
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()

# The standard headers of src/pch.h, precompiled once for every library (each compiling its own
# copy costs as much as a source file, over twenty times on a first build). The libraries share
# their compile options, which a precompiled header must match: GCC refuses one that does not
# (-Winvalid-pch, an error with the warnings).
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/velko_pch.cpp CONTENT "// The precompiled header's own unit.\n")
add_library(velko_pch OBJECT ${PROJECT_BINARY_DIR}/velko_pch.cpp)
target_precompile_headers(velko_pch PRIVATE ${PROJECT_SOURCE_DIR}/src/pch.h)

# velko_unity_apart(SOURCE...): those of the sources named in VELKO_UNITY_APART are compiled on their
# own. A source's properties hold in the folder that sets them, that of the target's CMakeLists.
function(velko_unity_apart)
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative IN_LIST VELKO_UNITY_APART)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# velko_library(NAME "DIR[;DIR...]" DEPS...)
# A library made of every .cpp in its folders (not below them: a subfolder is a target of its own); a header-only folder becomes an INTERFACE target.
function(velko_library name dirs)
  set(sources "")
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    velko_unity_apart(${sources})
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_precompile_headers(${name} REUSE_FROM velko_pch)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# velko_test(NAME DIR [TIMEOUT SECONDS] [IN_PARTS] DEPS...)
# One GoogleTest program made of every .cpp in DIR, registered as one CTest test. Its time-out
# (default 300 s) goes to the program too, whose watchdog names the test that runs when it comes
# near (tests/support/TestMain.cpp). A program built IN_PARTS is registered by velko_test_part
# instead, a CTest test a part, so that its parts run beside each other and the other tests.
function(velko_test name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "IN_PARTS" "TIMEOUT" "")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  velko_unity_apart(${sources})
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} velko_testsupport GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${VELKO_TEST_CODE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM velko_testsupport)
  if(NOT arg_IN_PARTS)
    velko_register_test(${name} ${arg_TIMEOUT} ${name} --gtest_brief=1)
  endif()
endfunction()

# velko_test_part(PROGRAM PART FILTER TIMEOUT)
# The tests of PROGRAM that FILTER (a --gtest_filter) takes, registered as the CTest test
# PROGRAM_PART with its own time-out.
function(velko_test_part program part filter timeout)
  velko_register_test(${program}_${part} ${timeout} ${program} --gtest_brief=1 --gtest_filter=${filter})
endfunction()

function(velko_register_test name timeout)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout}
    ENVIRONMENT "VELKO_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;VELKO_RESOURCES=${PROJECT_SOURCE_DIR}/resources;VELKO_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELKO_TEST_TIMEOUT=${timeout}")
endfunction()

# velko_headers_alone(NAME DIRS DIR... [PCH_FROM TARGET] [OPTIONS OPTION...] LINKS TARGET...)
# Every header under the DIRs compiles on its own: each is compiled alone, in a unit of its own, so
# that a header that leans on what came before it in a batch, or in the one source that includes
# it, stops the build. Before the header a unit has only what every source of the folder's own
# targets gets: the precompiled standard headers of TARGET (src/ and tests/ have them; tools/,
# bench/ and fuzz/ none), with the compile OPTIONS and the include folders and definitions of the
# LINKS. The precompiled headers halve what the units cost a first build; later builds compile
# again only the units whose headers changed. Part of every build with VELKO_HEADERS_ALONE only.
function(velko_headers_alone name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PCH_FROM" "DIRS;OPTIONS;LINKS")
  set(units "")
  foreach(dir IN LISTS arg_DIRS)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${header})
      set(unit ${PROJECT_BINARY_DIR}/headers_alone/${relative}.cpp)
      file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${header}\"\n" @ONLY)
      list(APPEND units ${unit})
    endforeach()
  endforeach()
  add_library(${name} OBJECT ${units})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(NOT VELKO_HEADERS_ALONE)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(${name} PRIVATE ${arg_LINKS})
  target_compile_options(${name} PRIVATE ${arg_OPTIONS})
  if(arg_PCH_FROM)
    target_precompile_headers(${name} REUSE_FROM ${arg_PCH_FROM})
  endif()
endfunction()

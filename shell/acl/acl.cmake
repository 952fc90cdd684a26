# Capability table for page-to-native commands.
#
# Use: set ZUNTA_SETTINGS_FILE (path of settings/build.json), enable C++20, then include(acl/acl.cmake).
# Provides:
#   gen_acl                 build-time generator (host tool; tools/gen_acl)
#   zunta_acl_resolve       static library: the generator's parser and resolver (for unit tests)
#   zunta_acl               static library: the checkpoint (src/framework/acl.cpp) + release table
#                           (capabilities/main.json); table() returns it. Link this into the shipped app.
#   zunta_acl_testing       static library: the checkpoint + release and testing tables (main.json +
#                           testing.json, manifests-testing/); table() returns the testing one.
#                           Test builds only.
#   zunta_acl_test_support  interface target carrying what tests/acl_test.cpp needs except GoogleTest:
#                             add_executable(acl_test tests/acl_test.cpp)
#                             target_link_libraries(acl_test PRIVATE zunta_acl_test_support zunta_plugins GTest::gtest_main)
# Both libraries put shell/src on the include path ("framework/acl.hpp").
#
# Every data file, the settings file and the generator are dependencies of the generated sources, so
# editing any of them regenerates; adding a manifest file re-runs CMake (CONFIGURE_DEPENDS).

if(NOT DEFINED ZUNTA_SETTINGS_FILE)
  message(FATAL_ERROR "acl.cmake: set ZUNTA_SETTINGS_FILE to the build settings (settings/build.json)")
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_package(nlohmann_json 3 REQUIRED)
endif()

get_filename_component(_zunta_acl_settings "${ZUNTA_SETTINGS_FILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
set(_zunta_acl_data "${CMAKE_CURRENT_LIST_DIR}")
get_filename_component(_zunta_acl_shell "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)
set(_zunta_acl_out "${CMAKE_CURRENT_BINARY_DIR}/acl_generated")

file(GLOB _zunta_acl_manifests CONFIGURE_DEPENDS "${_zunta_acl_data}/manifests/*.json")
file(GLOB _zunta_acl_test_manifests CONFIGURE_DEPENDS "${_zunta_acl_data}/manifests-testing/*.json")
list(SORT _zunta_acl_manifests)
list(SORT _zunta_acl_test_manifests)

add_library(zunta_acl_resolve STATIC "${_zunta_acl_shell}/tools/gen_acl/resolve.cpp")
target_include_directories(zunta_acl_resolve PUBLIC "${_zunta_acl_shell}/tools")
target_link_libraries(zunta_acl_resolve PUBLIC nlohmann_json::nlohmann_json)
target_compile_features(zunta_acl_resolve PUBLIC cxx_std_20)

add_executable(gen_acl "${_zunta_acl_shell}/tools/gen_acl/main.cpp")
target_link_libraries(gen_acl PRIVATE zunta_acl_resolve)

# zunta_acl_generate_table(<function> <output> MANIFESTS ... CAPABILITIES ...)
function(zunta_acl_generate_table function output)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "MANIFESTS;CAPABILITIES")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND gen_acl --settings "${_zunta_acl_settings}" --name ${function} --out "${output}"
            --manifests ${arg_MANIFESTS} --capabilities ${arg_CAPABILITIES}
    DEPENDS gen_acl "${_zunta_acl_settings}" ${arg_MANIFESTS} ${arg_CAPABILITIES}
    COMMENT "Generating capability table ${function}"
    VERBATIM)
endfunction()

zunta_acl_generate_table(release_table "${_zunta_acl_out}/acl_release_table.cpp"
  MANIFESTS ${_zunta_acl_manifests}
  CAPABILITIES "${_zunta_acl_data}/capabilities/main.json")
zunta_acl_generate_table(testing_table "${_zunta_acl_out}/acl_testing_table.cpp"
  MANIFESTS ${_zunta_acl_manifests} ${_zunta_acl_test_manifests}
  CAPABILITIES "${_zunta_acl_data}/capabilities/main.json" "${_zunta_acl_data}/capabilities/testing.json")

# Each generated source is compiled once (object libraries), then shared by both variants; two
# targets owning the same custom-command output would race under the Makefile generator.
foreach(_zunta_acl_variant release testing)
  add_library(zunta_acl_${_zunta_acl_variant}_table OBJECT "${_zunta_acl_out}/acl_${_zunta_acl_variant}_table.cpp")
  target_include_directories(zunta_acl_${_zunta_acl_variant}_table PRIVATE "${_zunta_acl_shell}/src")
  target_compile_features(zunta_acl_${_zunta_acl_variant}_table PRIVATE cxx_std_20)
endforeach()

add_library(zunta_acl STATIC
  "${_zunta_acl_shell}/src/framework/acl.cpp"
  $<TARGET_OBJECTS:zunta_acl_release_table>)
add_library(zunta_acl_testing STATIC
  "${_zunta_acl_shell}/src/framework/acl.cpp"
  $<TARGET_OBJECTS:zunta_acl_release_table>
  $<TARGET_OBJECTS:zunta_acl_testing_table>)
target_compile_definitions(zunta_acl_testing PRIVATE ZUNTA_ACL_TESTING_TABLE)
foreach(_zunta_acl_lib zunta_acl zunta_acl_testing)
  target_include_directories(${_zunta_acl_lib} PUBLIC "${_zunta_acl_shell}/src")
  target_compile_features(${_zunta_acl_lib} PUBLIC cxx_std_20)
endforeach()

# The test checks the opener scope against the settings it was generated from.
add_library(zunta_acl_test_support INTERFACE)
target_link_libraries(zunta_acl_test_support INTERFACE zunta_acl_testing zunta_acl_resolve)
target_compile_definitions(zunta_acl_test_support INTERFACE
  "ZUNTA_ACL_SETTINGS_FILE=\"${_zunta_acl_settings}\"")

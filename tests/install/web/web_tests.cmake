# The page in a real browser: headless Chromium driven through its DevTools
# protocol, every panel's pixels compared with the native core's.  Added by
# web/web.cmake in the preset `web`'s build.
add_test(NAME web.browser COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh ${PROJECT_BINARY_DIR})
set_tests_properties(web.browser PROPERTIES TIMEOUT 600 LABELS web)

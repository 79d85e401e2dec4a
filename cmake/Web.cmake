# The browser build with Debian's emscripten. emcc sees only its own sysroot,
# so the header-only Debian packages reach it through a folder of links to
# their include folders (never all of /usr/include), and stb's implementation,
# a shared library on Debian, is compiled in here.
set(TW_WEB_INCLUDE ${CMAKE_BINARY_DIR}/system-include)
file(MAKE_DIRECTORY ${TW_WEB_INCLUDE})
foreach(lib glm nlohmann stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/deps")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${TW_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()
set(TW_GLM_INCLUDE ${TW_WEB_INCLUDE})
set(TW_JSON_INCLUDE ${TW_WEB_INCLUDE})
set(TW_STB_INCLUDE ${TW_WEB_INCLUDE})

# The coroutine header's TS names (engine/routine/Coroutine.h) are what
# this libc++ has; its compiler's notice that they will go is not ours.
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(stb STATIC ${PROJECT_SOURCE_DIR}/engine/platform/web/StbImplementation.cpp)
target_include_directories(stb SYSTEM PUBLIC ${TW_WEB_INCLUDE})


# The font goes to the page cut down to the characters the game bakes
# (web/tools/subset-font.sh; the same atlas, a twentieth of the bytes).
set(TW_SHIPPED_FONT ${PROJECT_SOURCE_DIR}/web/fonts/DejaVuSans-Bold.ttf)

# Where the site goes: static files only, so any server (scripts/web, the
# scores server) can serve the folder as it is.
set(TW_WEB_SITE ${PROJECT_SOURCE_DIR}/build-web CACHE PATH "Folder the web build's static files go to")

# tw_web_site(<target>): links the page's module and lays out the site.
function(tw_web_site target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TW_WEB_SITE})
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web,node
    -lidbfs.js -lopenal
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
    "SHELL:--exclude-file */data/fonts/DejaVuSans-Bold.ttf"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${TW_SHIPPED_FONT}@/data/fonts/DejaVuSans-Bold.ttf"
    -sEXPORTED_FUNCTIONS=_main,_tw_status,_tw_pref,_tw_save_now,_tw_find_button,_tw_profile,_tw_service_screen,_tw_open_link
    -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js)
  # The page, its script, the manifest and the service worker, stamped
  # with a version made from every file's content; on every build, so an
  # edit of the page alone reaches the site too.
  add_custom_target(${target}_site ALL
    COMMAND node ${PROJECT_SOURCE_DIR}/web/tools/stamp.mjs ${PROJECT_SOURCE_DIR}/web ${TW_WEB_SITE}
    DEPENDS ${target}
    VERBATIM)
endfunction()

# Writes the files served beside index.html: the service worker, its version the page's hash, so
# that a new page is a new worker; the manifest; the icons (drawn by icongen in the native build).
#
#   cmake -DSOURCE=platform/web -DPAGE=index.html -DICONS=native/generated/icons -P web_files.cmake
foreach(variable SOURCE PAGE ICONS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "web_files.cmake needs -D${variable}=...")
  endif()
endforeach()
get_filename_component(folder ${PAGE} DIRECTORY)
file(SHA256 ${PAGE} hash)
string(SUBSTRING ${hash} 0 16 ZANDREL_WEB_VERSION)
configure_file(${SOURCE}/sw.js ${folder}/sw.js @ONLY)
configure_file(${SOURCE}/manifest.webmanifest ${folder}/manifest.webmanifest COPYONLY)
file(MAKE_DIRECTORY ${folder}/icons)
foreach(size 192 512)
  set(icon ${ICONS}/zandrel-${size}.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "${icon} is missing: build the native target zandrel_icons first")
  endif()
  configure_file(${icon} ${folder}/icons/zandrel-${size}.png COPYONLY)
endforeach()

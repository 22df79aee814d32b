# Third-party libraries the engine links against. Subsystems add theirs here.
find_package(Threads REQUIRED)
list(APPEND VELCORE_LINK_LIBS Threads::Threads)
find_package(ZLIB REQUIRED)
list(APPEND VELCORE_LINK_LIBS ZLIB::ZLIB)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBEVDEV REQUIRED IMPORTED_TARGET libevdev)
list(APPEND VELCORE_LINK_LIBS PkgConfig::LIBEVDEV)
# Picture codecs of the imaging layer.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(GIF REQUIRED)
list(APPEND VELCORE_LINK_LIBS PNG::PNG JPEG::JPEG TIFF::TIFF GIF::GIF)
# WebP pictures and the OpenRaster container of the files subsystem.
pkg_check_modules(LIBWEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
list(APPEND VELCORE_LINK_LIBS PkgConfig::LIBWEBP PkgConfig::LIBZIP)
# Text drawing: fonts found through fontconfig, rasterised by FreeType.
find_package(Freetype REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
list(APPEND VELCORE_LINK_LIBS Freetype::Freetype PkgConfig::FONTCONFIG)
# The filter-script interpreter: LuaJIT 2.1 by default (the faster of the two on the
# per-pixel scripts), PUC Lua 5.1 with -DVELCORE_LUAJIT=OFF. Both through the same C
# interface.
option(VELCORE_LUAJIT "Run filter scripts on LuaJIT 2.1 (OFF: PUC Lua 5.1)" ON)
if(VELCORE_LUAJIT)
  pkg_check_modules(VELCORE_LUA REQUIRED IMPORTED_TARGET luajit)
else()
  pkg_check_modules(VELCORE_LUA REQUIRED IMPORTED_TARGET lua5.1)
endif()
list(APPEND VELCORE_LINK_LIBS PkgConfig::VELCORE_LUA)

# Scanner acquisition (SANE) and PDF export (libharu) of the devices subsystem.
pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
find_path(HPDF_INCLUDE_DIR hpdf.h REQUIRED)
find_library(HPDF_LIBRARY NAMES hpdf REQUIRED)
include_directories(${HPDF_INCLUDE_DIR})
list(APPEND VELCORE_LINK_LIBS PkgConfig::SANE ${HPDF_LIBRARY})

# The clipboard and screen capture on the X display.
find_package(X11 REQUIRED)
list(APPEND VELCORE_LINK_LIBS X11::X11)

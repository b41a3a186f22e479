# The video file writer over FFmpeg's libraries; the page has no files to write.
if(QZ_WEB)
  return()
endif()
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET
  libavformat libavcodec libswscale libswresample libavutil)
add_library(qz_video_file STATIC "${PROJECT_SOURCE_DIR}/src/frontends/observers/video_file.cpp")
target_include_directories(qz_video_file PUBLIC "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(qz_video_file PRIVATE PkgConfig::LIBAV)

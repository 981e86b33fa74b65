# The web page's asset pack: the generated pack as it is, but each ".m4a" effect (AAC, which the
# web build has no decoder for) converted to Ogg Vorbis under its own name. The engine reads a
# sound by its header, not its name, so the game's "Shower.m4a" plays through the Vorbis decoder.
#   cmake -DPACK=<generated pack> -DOUT=<web pack> -DFFMPEG=<ffmpeg> -DSTAMP=<file> -P web-pack.cmake
foreach(var PACK OUT FFMPEG STAMP)
  if(NOT ${var})
    message(FATAL_ERROR "web-pack: give ${var}")
  endif()
endforeach()

file(GLOB wanted RELATIVE ${PACK} ${PACK}/*)
file(MAKE_DIRECTORY ${OUT})
# Files a changed pack no longer has go.
file(GLOB present RELATIVE ${OUT} ${OUT}/*)
foreach(name ${present})
  list(FIND wanted "${name}" at)
  if(at EQUAL -1)
    file(REMOVE ${OUT}/${name})
  endif()
endforeach()
set(converted 0)
foreach(name ${wanted})
  if(IS_DIRECTORY ${PACK}/${name})
    continue()
  endif()
  if(name MATCHES "[.][mM]4[aA]$")
    if(NOT EXISTS ${OUT}/${name} OR ${PACK}/${name} IS_NEWER_THAN ${OUT}/${name})
      execute_process(COMMAND ${FFMPEG} -hide_banner -loglevel error -y -i ${PACK}/${name}
                              -c:a libvorbis -q:a 4 -f ogg ${OUT}/${name}
                      RESULT_VARIABLE failed)
      if(failed)
        file(REMOVE ${OUT}/${name})
        message(FATAL_ERROR "web-pack: ffmpeg could not convert ${name} to Ogg Vorbis")
      endif()
      math(EXPR converted "${converted} + 1")
    endif()
  else()
    file(COPY_FILE ${PACK}/${name} ${OUT}/${name} ONLY_IF_DIFFERENT)
  endif()
endforeach()
list(LENGTH wanted count)
message(STATUS "web-pack: ${count} files, ${converted} converted to Ogg Vorbis")
file(TOUCH ${STAMP})

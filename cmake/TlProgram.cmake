# tl_program(LIB EXE LIBS ...): the routines of one program folder as the library LIB (every
# .cpp file of the folder but main.cpp) and, once the folder has its main.cpp, the executable
# EXE. A folder without routines yet gives an interface library, so that other programs can
# already name LIB.
function(tl_program lib exe)
  cmake_parse_arguments(P "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  if(sources)
    add_library(${lib} STATIC ${sources})
    target_include_directories(${lib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${lib} PUBLIC ${P_LIBS})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${lib} INTERFACE ${P_LIBS})
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    add_executable(${exe} main.cpp)
    target_link_libraries(${exe} PRIVATE ${lib})
  endif()
endfunction()

# The layers of src/ and what each may include: a folder includes its own
# files and those of the folders below it, never one above or beside it. Every
# quoted include names its folder ("engine/Dispatch.h"); Qt's headers belong
# to the window alone.
#
#   base < vars < turtle < engine < session < cli, ui, web
#
# Run as a script over a source folder; a fault fails it with every offending
# include listed:
#   cmake -DPZ_SRC=src [-DPZ_STAMP=file] -P src/layers.cmake
cmake_minimum_required(VERSION 3.25)
set(PZ_LAYER_base "")
set(PZ_LAYER_vars base)
set(PZ_LAYER_turtle base vars)
set(PZ_LAYER_engine base vars turtle)
set(PZ_LAYER_session base vars turtle engine)
set(PZ_LAYER_cli base vars turtle engine session)
set(PZ_LAYER_ui base vars turtle engine session)
set(PZ_LAYER_web base vars turtle engine session)
set(PZ_QT_LAYERS ui)
# The window's own parts, in the same way: the program window never reaches
# into the main window, which makes and wires it.
#
#   common < programwindow < mainwindow < app
set(PZ_PART_ui_common "")
set(PZ_PART_ui_programwindow common)
set(PZ_PART_ui_mainwindow common programwindow)
set(PZ_PART_ui_app common programwindow mainwindow)

if(NOT PZ_SRC)
  message(FATAL_ERROR "layers.cmake: PZ_SRC names no source folder")
endif()
file(GLOB_RECURSE pz_files RELATIVE ${PZ_SRC} ${PZ_SRC}/*.h ${PZ_SRC}/*.cpp ${PZ_SRC}/*.h.in)
list(SORT pz_files)
set(pz_faults "")
foreach(file IN LISTS pz_files)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  if(NOT DEFINED PZ_LAYER_${layer})
    list(APPEND pz_faults "${file}: the folder ${layer} is in no layer of src/layers.cmake")
    continue()
  endif()
  set(allowed ${layer} ${PZ_LAYER_${layer}})
  list(JOIN allowed ", " allowed_text)
  file(STRINGS ${PZ_SRC}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(target "${CMAKE_MATCH_1}")
      if(NOT target MATCHES "^([^/]+)/")
        list(APPEND pz_faults "${file} includes \"${target}\", which names no folder")
      elseif(NOT CMAKE_MATCH_1 IN_LIST allowed)
        list(APPEND pz_faults "${file} includes \"${target}\": ${layer} may include only ${allowed_text}")
      elseif(file MATCHES "^ui/([^/]+)/")
        set(part ${CMAKE_MATCH_1})
        set(parts ${part} ${PZ_PART_ui_${part}})
        if(DEFINED PZ_PART_ui_${part} AND target MATCHES "^ui/([^/]+)/")
          if(NOT CMAKE_MATCH_1 IN_LIST parts)
            list(JOIN parts ", " parts_text)
            list(APPEND pz_faults "${file} includes \"${target}\": ui/${part} may include only the parts ${parts_text}")
          endif()
        endif()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)" AND NOT layer IN_LIST PZ_QT_LAYERS)
      list(APPEND pz_faults "${file} includes <${CMAKE_MATCH_1}>: Qt belongs to ${PZ_QT_LAYERS} only")
    endif()
  endforeach()
endforeach()

if(pz_faults)
  list(JOIN pz_faults "\n  " text)
  message(FATAL_ERROR "includes that run against the layers:\n  ${text}")
endif()
if(PZ_STAMP)
  file(TOUCH ${PZ_STAMP})
endif()

# Unity builds whose groups collide on nothing. A target's sources are
# compiled a few at a time as one translation unit (CMake's UNITY_BUILD in
# GROUP mode), so that the headers they share are parsed once a group. The
# groups are chosen here, at configure time, so that no source of a group
# defines a file-scope name that another defines, or that a project header
# another includes defines: a helper, type, constant or macro that two files
# each define for themselves would otherwise clash, or quietly overload.
#
# A file's names are read from its lines that start in the first column (the
# project's style leaves namespace bodies unindented): a macro's name, a
# type's, an alias's, and on other lines the name just before the first of
# "( = [ { ;" (a function's or a variable's). All-capitals names before "("
# are macro calls (TEST, TEST_F) and are not taken. The reading may take a
# name that is not a definition; that only keeps two files apart.

# The file-scope names PATH defines, as above, into OUT, and those of them
# that are not functions' into OTHERS (kept for the configure run).
function(unity_file_names path out others)
  get_property(known GLOBAL PROPERTY unity_names_known_${path} SET)
  if(NOT known)
    # Semicolons would split CMake's lists: they are read as backquotes.
    file(READ ${path} text)
    string(REPLACE ";" "`" text "\n${text}")
    string(REGEX MATCHALL "\n[A-Za-z_#][^\n]*" lines "${text}")
    set(names)
    set(functions)
    foreach(line IN LISTS lines)
      string(SUBSTRING "${line}" 1 -1 line)
      if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z_0-9]*)")
        list(APPEND names ${CMAKE_MATCH_1})
      elseif(line MATCHES "^(#|template|namespace|extern \"C\" {|using namespace|public|private|protected)")
      elseif(line MATCHES "^using[ \t]+[A-Za-z_][A-Za-z_0-9]*[ \t]*::")
        # A using-declaration names what is declared elsewhere, and may be
        # repeated.
      elseif(line MATCHES "^using[ \t]+([A-Za-z_][A-Za-z_0-9]*)")
        list(APPEND names ${CMAKE_MATCH_1})
      elseif(line MATCHES "^(struct|class|union|enum)[ \t]+(class[ \t]+|struct[ \t]+)?([A-Za-z_][A-Za-z_0-9]*)")
        list(APPEND names ${CMAKE_MATCH_3})
      elseif(line MATCHES "^([^(=[{`]*[^A-Za-z_0-9(=[{`])?([A-Za-z_][A-Za-z_0-9]*)[ \t]*([(=[{`])")
        set(before "${CMAKE_MATCH_1}")
        set(name ${CMAKE_MATCH_2})
        if(CMAKE_MATCH_3 STREQUAL "(")
          if(NOT before STREQUAL "" OR NOT name MATCHES "^[A-Z_0-9]+$")
            list(APPEND functions ${name})
          endif()
        else()
          list(APPEND names ${name})
        endif()
        # The further names of a list of constants.
        string(REGEX MATCHALL ",[ \t]*[A-Za-z_][A-Za-z_0-9]*[ \t]*=" more "${line}")
        foreach(m IN LISTS more)
          string(REGEX REPLACE "[, \t=]" "" m "${m}")
          list(APPEND names ${m})
        endforeach()
      endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(REMOVE_DUPLICATES functions)
    set_property(GLOBAL PROPERTY unity_names_known_${path} TRUE)
    set_property(GLOBAL PROPERTY unity_names_${path} ${names} ${functions})
    set_property(GLOBAL PROPERTY unity_others_${path} ${names})
  endif()
  get_property(all GLOBAL PROPERTY unity_names_${path})
  get_property(not_functions GLOBAL PROPERTY unity_others_${path})
  set(${out} ${all} PARENT_SCOPE)
  set(${others} ${not_functions} PARENT_SCOPE)
endfunction()

# The project headers PATH includes itself (#include "...", from its folder
# or the project's root).
function(unity_direct_includes path out)
  get_filename_component(dir ${path} DIRECTORY)
  file(STRINGS ${path} includes REGEX "^#[ \t]*include[ \t]+\"")
  set(found)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
    foreach(base ${dir} ${CMAKE_SOURCE_DIR})
      if(EXISTS ${base}/${header})
        get_filename_component(header ${base}/${header} ABSOLUTE)
        list(APPEND found ${header})
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every project header PATH includes, directly or not (kept for the
# configure run; a header being read answers nothing more, which ends
# include cycles).
function(unity_closure path out)
  get_property(known GLOBAL PROPERTY unity_closure_${path} SET)
  if(known)
    get_property(closure GLOBAL PROPERTY unity_closure_${path})
    set(${out} ${closure} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY unity_closure_${path} "")
  unity_direct_includes(${path} direct)
  set(closure ${direct})
  foreach(header IN LISTS direct)
    unity_closure(${header} more)
    list(APPEND closure ${more})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_property(GLOBAL PROPERTY unity_closure_${path} ${closure})
  set(${out} ${closure} PARENT_SCOPE)
endfunction()

# Which project headers define each name: the global properties
# unity_defined_in_<name>.
function(unity_header_set)
  get_property(done GLOBAL PROPERTY unity_header_set_done SET)
  if(done)
    return()
  endif()
  set(headers)
  foreach(dir app platform zu src tools tests)
    file(GLOB_RECURSE found ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  foreach(header ${headers})
    unity_file_names(${header} names others)
    foreach(name IN LISTS names)
      set_property(GLOBAL APPEND PROPERTY unity_defined_in_${name} ${header})
    endforeach()
  endforeach()
  # The system headers' macros (a file naming one for itself compiles only
  # where that header is not included): the preprocessor lists them for
  # every system header the project includes.
  set(system_headers)
  foreach(dir app platform zu src tools tests)
    file(GLOB_RECURSE found ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f ${found})
      file(STRINGS ${f} includes REGEX "^#[ \t]*include[ \t]*<")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#[ \t]*include[ \t]*<([^>]+)>.*" "\\1" header "${line}")
        list(APPEND system_headers ${header})
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES system_headers)
  set(probe "")
  foreach(header ${system_headers})
    string(APPEND probe "#if __has_include(<${header}>)\n#include <${header}>\n#endif\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/unity_system_macros.cpp "${probe}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -dM -E ${CMAKE_BINARY_DIR}/unity_system_macros.cpp
                  OUTPUT_VARIABLE macros ERROR_QUIET)
  string(REGEX MATCHALL "#define [A-Za-z_][A-Za-z_0-9]*" macros "${macros}")
  foreach(macro IN LISTS macros)
    string(SUBSTRING "${macro}" 8 -1 macro)
    set_property(GLOBAL PROPERTY unity_macro_${macro} TRUE)
  endforeach()
  set_property(GLOBAL PROPERTY unity_header_set_done TRUE)
endfunction()

# Whether the caller's group G holds a mark of KIND (group_<G>_<KIND>_<item>)
# for any of the items that follow, into OUT.
function(unity_group_marked g kind out)
  foreach(item IN LISTS ARGN)
    if(DEFINED group_${g}_${kind}_${item})
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Marks the caller's group G with KIND for each of the items that follow.
macro(unity_group_mark g kind)
  foreach(unity_mark_item ${ARGN})
    set(group_${g}_${kind}_${unity_mark_item} TRUE)
  endforeach()
endmacro()

# unity_groups(TARGET SIZE [ARCHIVED]): at most SIZE sources a group, and no
# two sources of a group such that one defines a name for itself that the
# other defines, or that a header defines which the other includes and it
# does not. Compiled alone: sources defining a system header's macro, those
# carrying their own compile options (CMake leaves those out itself), and for
# a library that is archived those defining a linker wrap (__wrap_, __real_),
# which only a program that wraps the function may pull in.
function(unity_groups target size)
  cmake_parse_arguments(PARSE_ARGV 2 ug "ARCHIVED" "" "")
  unity_header_set()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(groups 0)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${source_dir}/${src}")
    endif()
    unity_file_names(${src} own others)
    set(alone FALSE)
    foreach(name IN LISTS own)
      if(ug_ARCHIVED AND name MATCHES "^__(wrap|real)_")
        set(alone TRUE)
        break()
      endif()
      get_property(macro GLOBAL PROPERTY unity_macro_${name} SET)
      if(macro)
        set(alone TRUE)
        break()
      endif()
    endforeach()
    if(alone)
      continue()
    endif()
    # A function the headers it includes itself declare is no name of its
    # own: it defines what they declare.
    unity_direct_includes(${src} direct)
    foreach(header IN LISTS direct)
      unity_file_names(${header} declared declared_others)
      if(declared AND others)
        list(REMOVE_ITEM declared ${others})
      endif()
      if(own AND declared)
        list(REMOVE_ITEM own ${declared})
      endif()
    endforeach()
    # The headers it includes, and those defining one of its names that it
    # does not include: a group's other sources must not include those.
    unity_closure(${src} closure)
    foreach(header IN LISTS closure)
      set(includes_${header} TRUE)
    endforeach()
    set(clashing)
    foreach(name IN LISTS own)
      get_property(defined_in GLOBAL PROPERTY unity_defined_in_${name})
      foreach(header IN LISTS defined_in)
        if(NOT DEFINED includes_${header})
          list(APPEND clashing ${header})
        endif()
      endforeach()
    endforeach()
    foreach(header IN LISTS closure)
      unset(includes_${header})
    endforeach()
    # The first group with room that none of this clashes with.
    set(chosen -1)
    if(groups GREATER 0)
      math(EXPR last "${groups} - 1")
      foreach(g RANGE ${last})
        list(LENGTH group_${g}_files n)
        if(n GREATER_EQUAL size)
          continue()
        endif()
        unity_group_marked(${g} has taken ${own})
        if(NOT taken)
          unity_group_marked(${g} includes taken ${clashing})
        endif()
        if(NOT taken)
          unity_group_marked(${g} clashes taken ${closure})
        endif()
        if(NOT taken)
          set(chosen ${g})
          break()
        endif()
      endforeach()
    endif()
    if(chosen EQUAL -1)
      set(chosen ${groups})
      math(EXPR groups "${groups} + 1")
      set(group_${chosen}_files)
    endif()
    list(APPEND group_${chosen}_files ${src})
    unity_group_mark(${chosen} has ${own})
    unity_group_mark(${chosen} includes ${closure})
    unity_group_mark(${chosen} clashes ${clashing})
  endforeach()
  if(groups GREATER 0)
    math(EXPR last "${groups} - 1")
    foreach(g RANGE ${last})
      list(LENGTH group_${g}_files n)
      if(n GREATER 1)
        set_source_files_properties(${group_${g}_files} TARGET_DIRECTORY ${target} PROPERTIES
                                    UNITY_GROUP ${target}_${g})
      endif()
    endforeach()
  endif()
  unity_build(${target})
endfunction()

# TARGET compiled in the groups its sources name. GCC takes the files of a
# group for headers, and a test fixture in a file's anonymous namespace for a
# header's type with internal linkage that a test class derives from.
function(unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP UNITY_BUILD_CODE_BEFORE_INCLUDE
    "#if defined(__GNUC__) && !defined(__clang__)\n#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n#endif")
endfunction()

# The release's dates in the changelog and the AppStream metadata come from
# the sources, so two builds of one commit are the same: SOURCE_DATE_EPOCH
# when set, else the last commit's date, else a fixed one. Install.cmake
# writes the two files with tv_write_release_files(); run as a script it
# writes them alone, for the test that compares two builds:
#   cmake -DSOURCE_DIR=<sources> -DOUTPUT_DIR=<folder> -DPROJECT_VERSION=<v>
#         -P cmake/ReleaseDates.cmake

function(tv_write_release_files source_dir output_dir)
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(NOT epoch)
        find_package(Git QUIET)
        if(GIT_FOUND)
            execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                            WORKING_DIRECTORY ${source_dir}
                            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                            ERROR_QUIET)
        endif()
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        set(epoch 0)
    endif()
    # string(TIMESTAMP) reads SOURCE_DATE_EPOCH itself.
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP TICKVALE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    string(TIMESTAMP TICKVALE_RELEASE_DATE "%Y-%m-%d" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    configure_file(${source_dir}/packaging/changelog ${output_dir}/changelog @ONLY)
    configure_file(${source_dir}/packaging/org.tickvale.Tickvale.metainfo.xml.in
                   ${output_dir}/org.tickvale.Tickvale.metainfo.xml @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    tv_write_release_files(${SOURCE_DIR} ${OUTPUT_DIR})
endif()

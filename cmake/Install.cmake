# Install rules and the Debian package. Programs go to bin/, the wallpaper
# control, the conversion library, the link library and tickvale-cli's report
# library to a private library
# folder reached through the programs' RUNPATH, relative to the program, so an
# installed tree also runs after being moved.
include(GNUInstallDirs)
# Installing and packaging take what is built; they do not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

file(RELATIVE_PATH tv_bin_to_libdir /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TICKVALE_PRIVATE_LIBDIR})

set(tv_programs Tickvale tickvale-cli tickvale-handheld vorn-container)
set(tv_private_libraries Vorn_Tilo adofiltr tv_rapi tv_clireport)

foreach(program IN LISTS tv_programs)
    if(TARGET ${program})
        set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${tv_bin_to_libdir}")
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()
foreach(library IN LISTS tv_private_libraries)
    if(TARGET ${library})
        set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
        install(TARGETS ${library} LIBRARY DESTINATION ${TICKVALE_PRIVATE_LIBDIR}
                NAMELINK_SKIP)
    endif()
endforeach()

# The changelog and the AppStream metadata, dated from the sources.
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseDates.cmake)
tv_write_release_files(${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/packaging)

# Help and documents.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${TICKVALE_HELPDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${TICKVALE_DOCDIR})
# What an administrator applies to a team store: see the README.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/team-store-security.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tickvale)
# A Debian native package carries its changelog, compressed.
find_program(TICKVALE_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${TICKVALE_GZIP} -n -9 -k -f ${CMAKE_BINARY_DIR}/packaging/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(tickvale-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${TICKVALE_DOCDIR})

# Desktop integration: entry, icons, AppStream metadata, shell completion.
set(tv_app_id org.tickvale.Tickvale)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${tv_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tickvale-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${tv_app_id}.svg)
foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/tickvale-icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${tv_app_id}.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/${tv_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tickvale-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tickvale-cli)

# Man pages, made from the programs' own --help at build time, so they follow
# the options as they change.
find_program(TICKVALE_HELP2MAN help2man)
if(TICKVALE_HELP2MAN)
    set(tv_man_pages)
    foreach(entry "tickvale-cli|record, list and report support calls from the shell"
                  "tickvale-handheld|play the Darezo PC handheld on a device root"
                  "vorn-container|try the Vorn_Tilo wallpaper control on a window")
        string(REPLACE "|" ";" entry "${entry}")
        list(GET entry 0 program)
        list(GET entry 1 summary)
        if(NOT TARGET ${program})
            continue()
        endif()
        set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
        add_custom_command(
            OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
            COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
                    QT_LOGGING_RULES=*.warning=false
                    TICKVALE_HOME=${CMAKE_BINARY_DIR}/man/home
                    ${TICKVALE_HELP2MAN} --no-info --no-discard-stderr
                    --version-string=${PROJECT_VERSION} --name=${summary} --section=1
                    --include=${CMAKE_SOURCE_DIR}/packaging/${program}.h2m
                    --output=${CMAKE_BINARY_DIR}/man/${program}.1 $<TARGET_FILE:${program}>
            COMMAND ${TICKVALE_GZIP} -n -9 -f ${CMAKE_BINARY_DIR}/man/${program}.1
            DEPENDS ${program} ${CMAKE_SOURCE_DIR}/packaging/${program}.h2m
            VERBATIM)
        list(APPEND tv_man_pages ${page})
        install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endforeach()
    # The window program takes no options worth a generated page; its page is written by hand.
    set(page ${CMAKE_BINARY_DIR}/man/Tickvale.1.gz)
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${TICKVALE_GZIP} -n -9 -c ${CMAKE_SOURCE_DIR}/packaging/Tickvale.1 > ${page}
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/Tickvale.1)
    list(APPEND tv_man_pages ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    add_custom_target(tickvale-man ALL DEPENDS ${tv_man_pages})
endif()

# Everything that is installed, for building just that before cpack.
add_custom_target(tickvale-installables)
foreach(target IN LISTS tv_programs tv_private_libraries
        ITEMS tickvale-man tickvale-changelog tickvale-cli-bash-completion)
    if(TARGET ${target})
        add_dependencies(tickvale-installables ${target})
    endif()
endforeach()

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME tickvale)
set(CPACK_PACKAGE_VENDOR "The Tickvale developers")
set(CPACK_PACKAGE_CONTACT "The Tickvale developers <support@tickvale.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call log and time tracker for support staff")
set(CPACK_PACKAGE_DESCRIPTION
    "Tickvale records support calls: who handled them, the task, the requester,\n"
    "the date, start and stop times from a live timer, minutes, rate, charge and\n"
    "notes. It lists, prints and charts them, and exchanges lists, tasks and calls\n"
    "with a handheld. tickvale-cli does the same work from scripts.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tickvale.example/")
# Libraries linked are found by dpkg-shlibdeps; what is loaded at run time is named here:
# the SQLite driver, the platform plugins, and the fonts the windows are laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private libraries are found where they are built, wherever cpack stages the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-liberation2")
# A team's shared store is reached through Qt's PostgreSQL driver.
# xdg-utils: Help opens its page in the desktop's browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, xdg-utils")
# Chinese, Japanese and Korean names in the report and its PDF need a font that
# draws them; Noto CJK is the one the PDF tests read back.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

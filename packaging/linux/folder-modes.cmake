# Run by CPack on the staged install before it packs it: the package's folders are open to
# everyone, as Debian's are, whatever the umask of whoever packs it (under 077 they would be
# the packer's alone, and so would /usr/share/doc/kelpo once installed).
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The fixedtext image: the static program alone, run as nobody. Built once
# for each platform from a folder that holds that platform's stripped
# program as "fixedtext" (cmake/OciImage.cmake does it for the release).
FROM scratch
ARG VERSION
ARG CREATED
COPY --chmod=0755 fixedtext /fixedtext
USER 65534:65534
ENTRYPOINT ["/fixedtext"]
LABEL org.opencontainers.image.title="fixedtext" \
      org.opencontainers.image.description="Writes a fixed 80-character text to standard output" \
      org.opencontainers.image.version="${VERSION}" \
      org.opencontainers.image.licenses="MIT" \
      org.opencontainers.image.created="${CREATED}"

// Serves the files under ROOT over HTTP on 127.0.0.1, at a free port that
// it writes to PORT_FILE once it listens, until it is sent SIGTERM. ROOT is
// looked up at each request, so that a link there may be pointed at another
// release between two requests, as a web server serves a "latest" link.
// Usage: node upgrade_server.mjs ROOT PORT_FILE

import { createServer } from "node:http";
import { createReadStream, statSync, writeFileSync } from "node:fs";
import { join, normalize } from "node:path";

const [root, portFile] = process.argv.slice(2);
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname));
  const file = join(root, path);
  let size = -1;
  try {
    const stat = statSync(file);
    if (stat.isFile()) size = stat.size;
  } catch {}
  if (path.includes("..") || size < 0 || (request.method !== "GET" && request.method !== "HEAD")) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Length": size, "Content-Type": "application/octet-stream" });
  if (request.method === "HEAD") response.end();
  else createReadStream(file).pipe(response);
});
server.listen(0, "127.0.0.1", () => writeFileSync(portFile, `${server.address().port}\n`));
process.on("SIGTERM", () => {
  server.close(() => process.exit(0));
  server.closeAllConnections();
});

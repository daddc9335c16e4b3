// Runs a WASI command module under @wasmer/wasi, the WASI of wasmer-js:
// node wasi_wasmer.mjs MODULE [ARGUMENT...]. The module gets the arguments
// and the environment as they are. wasmer-js keeps the module's standard
// output and error in memory, so they are written out once it has ended;
// a failure to write them ends the runner with status 1. The build copies
// this file beside the node_modules folder that npm ci fills from
// package-lock.json.

// The global process, not node:process, as in wasi_node.mjs.
import { writeSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { init, WASI } from '@wasmer/wasi';

function writeAll(fd, bytes) {
    for (let done = 0; done < bytes.length;)
        done += writeSync(fd, bytes, done);
}

const [module, ...args] = process.argv.slice(2);
await init();
const wasi = new WASI({ args: [module, ...args], env: process.env });
await wasi.instantiate(await WebAssembly.compile(await readFile(module)), {});
const status = wasi.start();
try {
    writeAll(1, wasi.getStdoutBuffer());
    writeAll(2, wasi.getStderrBuffer());
    process.exitCode = status;
} catch (error) {
    process.exitCode = 1;
    console.error(`${module}: ${error.message}`);
}

// Writes the release's SBOM, a CycloneDX 1.6 JSON document, from the facts
// sbom.cmake gathers: node sbom.mjs FACTS OUTPUT. Artifact, program and
// package are joined in the dependency graph. Its serial number is a UUID
// made from the rest of it, so that the same release gives the same bytes.
// Node's own JSON, so that the release needs no package of npm's.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const [factsFile, output] = process.argv.slice(2);
const fail = (message) => {
    console.error(`${factsFile}: ${message}`);
    process.exit(1);
};

// The facts, a line each, the fields parted by tabs: the kinds, and the
// fields of each.
const kinds = {
    fixedtext: ['version', 'licence', 'timestamp', 'description'],
    source: ['name', 'digest'],
    file: ['name', 'digest'],
    holds: ['file', 'build'],
    program: ['build', 'file'],
    links: ['build', 'purl'],
    imports: ['build', 'library'],
    package: ['name', 'version', 'purl', 'licence'],
    tool: ['name', 'version', 'purl', 'description'],
};
const facts = Object.fromEntries(Object.keys(kinds).map((kind) => [kind, []]));
const lines = readFileSync(factsFile, 'utf8').split('\n');
if (lines.pop() !== '') {
    fail('its last line has no end');
}
for (const line of lines) {
    const [kind, ...fields] = line.split('\t');
    if (!Object.hasOwn(kinds, kind) || kinds[kind].length !== fields.length) {
        fail(`not a fact: ${line}`);
    }
    facts[kind].push(Object.fromEntries(kinds[kind].map((name, index) => [name, fields[index]])));
}
if (facts.fixedtext.length !== 1 || facts.source.length !== 1) {
    fail('not one fact of fixedtext and one of its source');
}
const [fixedtext] = facts.fixedtext;
const [source] = facts.source;

const sha256 = (content) => [{ alg: 'SHA-256', content }];
// The licences of a component: an SPDX identifier alone, or an expression.
const licences = (expression) =>
    /^[A-Za-z0-9.+-]+$/.test(expression) ? [{ license: { id: expression } }] : [{ expression }];
const of = (kind, key, value, field) => facts[kind].filter((fact) => fact[key] === value).map((fact) => fact[field]);

const components = [];
const dependencies = [{ ref: 'fixedtext', dependsOn: facts.file.map((file) => `file:${file.name}`) }];
const add = (component, dependsOn = []) => {
    components.push(component);
    dependencies.push({ ref: component['bom-ref'], dependsOn });
};

for (const { name, digest } of facts.file) {
    add({ 'bom-ref': `file:${name}`, type: 'file', name, hashes: sha256(digest) },
        of('holds', 'file', name, 'build').map((build) => `program:${build}`));
}
for (const { build, file } of facts.program) {
    add({
        'bom-ref': `program:${build}`, type: 'application', name: 'fixedtext', version: fixedtext.version,
        description: `The program of the ${build} build, ${file}`,
        properties: [{ name: 'fixedtext:build', value: build }, { name: 'fixedtext:file', value: file }],
    }, [...of('links', 'build', build, 'purl'),
        ...of('imports', 'build', build, 'library').map((library) => `system:${library}`)]);
}
for (const { name, version, purl, licence } of facts.package) {
    add({ 'bom-ref': purl, type: 'library', name, version, purl, licenses: licences(licence) });
}

// What a program needs of the operating system: only Windows's DLLs so far.
const system = [...new Set(facts.imports.map((fact) => fact.library))];
if (system.length > 0) {
    for (const library of system) {
        dependencies.push({ ref: `system:${library}`, dependsOn: [] });
    }
    add({
        'bom-ref': 'system:windows', type: 'operating-system', name: 'Windows',
        description: 'The libraries of the system that a Windows program imports',
        components: system.map((library) => ({
            'bom-ref': `system:${library}`, type: 'library', name: library,
            description: 'A library of Windows that the program imports',
        })),
    });
}

const body = {
    version: 1,
    metadata: {
        timestamp: fixedtext.timestamp,
        lifecycles: [{ phase: 'build' }],
        tools: {
            components: facts.tool.map(({ name, version, purl, description }) =>
                ({ type: 'application', 'bom-ref': `tool:${purl}`, name, version, purl, description })),
        },
        component: {
            type: 'application', 'bom-ref': 'fixedtext', name: 'fixedtext', version: fixedtext.version,
            description: fixedtext.description, licenses: licences(fixedtext.licence),
            externalReferences: [{ type: 'source-distribution', url: source.name, hashes: sha256(source.digest) }],
        },
    },
    components,
    dependencies,
};
const head = {
    $schema: 'http://cyclonedx.org/schema/bom-1.6.schema.json',
    bomFormat: 'CycloneDX',
    specVersion: '1.6',
};
const json = (document) => `${JSON.stringify(document, null, 2)}\n`;

// RFC 4122's name-based UUID, SHA-1 in its URL namespace, of the document
// without it.
const namespace = Buffer.from('6ba7b8119dad11d180b400c04fd430c8', 'hex');
const uuid = createHash('sha1').update(namespace).update(json({ ...head, ...body })).digest().subarray(0, 16);
uuid[6] = (uuid[6] & 0x0f) | 0x50;
uuid[8] = (uuid[8] & 0x3f) | 0x80;
const serial = uuid.toString('hex').replace(/^(.{8})(.{4})(.{4})(.{4})/, '$1-$2-$3-$4-');
writeFileSync(output, json({ ...head, serialNumber: `urn:uuid:${serial}`, ...body }));

"""The Kubernetes example: the Job runs indexed pods of the image, each with
the volume's projects and reports where the entry point looks for them, and
the files pod mounts the same volume the way the documented kubectl cp
commands expect."""

import os
import sys
import unittest

try:
    import yaml
except ImportError:  # another Python than the system's, which has python3-yaml
    if sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "container", "kubernetes")


def load(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return [d for d in yaml.safe_load_all(f) if d]


class JobManifest(unittest.TestCase):
    def setUp(self):
        (self.job,) = load("job.yaml")
        self.work = {d["kind"]: d for d in load("work.yaml")}

    def test_job_runs_indexed_pods_once(self):
        self.assertEqual((self.job["apiVersion"], self.job["kind"]), ("batch/v1", "Job"))
        job = self.job["spec"]
        self.assertEqual(job["completionMode"], "Indexed")
        self.assertGreaterEqual(job["completions"], 1)
        self.assertLessEqual(job.get("parallelism", 1), job["completions"])
        self.assertEqual(job["template"]["spec"]["restartPolicy"], "Never")
        (container,) = job["template"]["spec"]["containers"]
        self.assertTrue(container["image"])
        self.assertNotIn("command", container, "the image's entry point starts the X server")
        args = container.get("args", [])
        self.assertTrue(all(isinstance(a, str) for a in args), "arguments are strings")

    def test_volumes_meet_where_the_entry_point_and_the_docs_look(self):
        pod = self.job["spec"]["template"]["spec"]
        (container,) = pod["containers"]
        mounts = {m["mountPath"]: m for m in container["volumeMounts"]}
        self.assertEqual(set(mounts), {"/projects", "/reports"})
        self.assertTrue(mounts["/projects"].get("readOnly"))
        self.assertFalse(mounts["/reports"].get("readOnly", False))
        claims = {v["name"]: v["persistentVolumeClaim"]["claimName"] for v in pod["volumes"]}
        claim = self.work["PersistentVolumeClaim"]
        self.assertIn("ReadWriteMany", claim["spec"]["accessModes"], "pods on several nodes write reports")
        files = self.work["Pod"]["spec"]
        files_claims = {v["name"]: v["persistentVolumeClaim"]["claimName"] for v in files["volumes"]}
        (files_mount,) = files["containers"][0]["volumeMounts"]
        for path, mount in mounts.items():
            self.assertEqual(claims[mount["name"]], claim["metadata"]["name"])
            # What the pod sees at /projects is /work/projects in the files pod.
            self.assertEqual(files_claims[files_mount["name"]], claim["metadata"]["name"])
            self.assertEqual(os.path.join(files_mount["mountPath"], mount["subPath"]), "/work" + path)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
